// The "File Preferences" dialog as its controller sees it.
#pragma once

#include <string>

class IPreferencesView {
public:
    // The two rows of name texts: optimised copies and backups.
    enum NameRow { CopyRow, BackupRow };

    virtual ~IPreferencesView() = default;

    virtual std::u16string getNameText(NameRow row) const = 0;
    virtual void setNameText(NameRow row, const std::u16string& text) = 0;
    // The row's position list: "After name" (true) or "Before name".
    virtual bool getNameAfter(NameRow row) const = 0;
    virtual void setNameAfter(NameRow row, bool after) = 0;
    virtual void setExample(NameRow row, const std::u16string& text) = 0;

    // "&Save optimized file with current date and time".
    virtual bool getCurrentDateTime() const = 0;
    virtual void setCurrentDateTime(bool on) = 0;
    virtual bool getKeepOriginalFilenames() const = 0;
    virtual void setKeepOriginalFilenames(bool on) = 0;
    virtual bool getSuppressReplaceWarning() const = 0;
    virtual void setSuppressReplaceWarning(bool on) = 0;
    // "Always use these settings with Explorer:" and the rows it governs (profile, place).
    virtual bool getAlwaysUseWithExplorer() const = 0;
    virtual void setAlwaysUseWithExplorer(bool on) = 0;
    virtual void enableExplorerRows(bool on) = 0;

    virtual void enableOK(bool on) = 0;
};
