// What both tag forms share: the three records, each present or absent, loaded from the file on
// first use.
#pragma once

#include <optional>

#include "engine/tags/IFileTag.h"

class FileTagBase : public IFileTag {
public:
    void setLastOptimizedSize(const LastOptimizedSize& size) override;
    bool getLastOptimizedSize(LastOptimizedSize& size) override;
    void setSettingsInfo(const SettingsInfo& settings) override;
    bool getSettingsInfo(SettingsInfo& settings) override;
    void setVersionInfo(const VersionInfo& version) override;
    bool getVersionInfo(VersionInfo& version) override;

protected:
    // Reads the tag from the file into the records; called once, before the first get or set.
    virtual void load() = 0;
    void ensureLoaded();
    bool isLoaded() const { return loaded_; }

    std::optional<LastOptimizedSize> size_;
    std::optional<VersionInfo> version_;
    std::optional<SettingsInfo> settings_;

private:
    bool loaded_ = false;
};
