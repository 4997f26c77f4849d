// What the optimisation workflow reads of a settings snapshot.
#pragma once

#include <string>

#include "settings/object/IOptimizeSubSettings.h"

class IDesktopSettings : public IOptimizeSubSettings {
public:
    virtual std::u16string getBatchDirectory() const = 0;
    virtual bool getSingleFolder() const = 0;
    virtual bool getKeepOriginalFilenames() const = 0;
    virtual std::u16string getModifier() const = 0;
    virtual std::u16string getModifierBackup() const = 0;
    virtual bool getModifierAfter() const = 0;
    virtual bool getModifierAfterBackup() const = 0;
    virtual bool getEnableLogging() const = 0;
    virtual void setOutputFinalizationMode(std::int32_t mode) = 0;
    // 0 back up the original and replace it, 1 write an optimised copy, 2 replace the original.
    virtual std::int32_t getOutputFinalizationMode() const = 0;
    virtual bool getAskFlattenEO() const = 0;
    virtual bool getAskZipAttachments() const = 0;
    virtual bool getEnableZip() const = 0;
    virtual std::int32_t getMinZippedEmailSize() const = 0;
    virtual std::int32_t getMinZippedEmailReduction() const = 0;
    virtual bool getDisableEnhancedOutlookIntegration() const = 0;
    virtual std::u16string getSettingsProfile() const = 0;
};
