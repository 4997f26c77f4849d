// What the optimisation workflow changes of a settings snapshot: the name modifiers, and saving.
#pragma once

#include <string>

class IDesktopSettingsUpdater {
public:
    virtual void setModifier(const std::u16string& value) = 0;
    virtual void setModifierBackup(const std::u16string& value) = 0;
    virtual void setModifierAfterBackup(bool value) = 0;
    virtual void setModifierAfter(bool value) = 0;
    virtual void save() = 0;

protected:
    ~IDesktopSettingsUpdater() = default;
};
