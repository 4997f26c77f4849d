// Profiles as JSON files, one per profile, in the user's profiles folder of major version 9
// ("<application data>/Alderwyn/Trimora Desktop 9/Profiles", file "<escaped name>.qvprofile").
// The first loader made for a user carries the version-8 profiles over. Files are replaced
// atomically (temporary sibling, fsync, rename); deleted profiles go to the trash. One thread
// at a time.
#pragma once

#include <string_view>

#include "platform/os/Win32Error.h"

#include "settings/profiles/ITRMProfileLoader.h"
#include "settings/profiles/TRMUserSettingsProfile.h"

class TRMProfileLoaderJSON : public ITRMProfileLoader {
public:
    // Migrates the version-8 profiles when needed and creates the folder. Never throws: a folder
    // that cannot be made shows up as an unavailable folder at the first listing.
    TRMProfileLoaderJSON();
    ~TRMProfileLoaderJSON() override;

    std::vector<std::u16string> enumerate() override;
    std::shared_ptr<ITRMSettingsProfile> load(const std::u16string& name) override;
    void save(const std::u16string& name, const std::shared_ptr<ITRMSettingsProfile>& profile) override;
    bool rename(const std::u16string& oldName, const std::u16string& newName) override;
    bool remove(const std::u16string& name) override;
    bool exists(const std::u16string& name) override;
    bool canHoldName(const std::u16string& name) const override;
    bool isFolderUnavailable() const override { return folderUnavailable_; }

    // The profiles folder of a major version; empty without an application-data folder.
    static std::u16string profilesFolderPath(int majorVersion);
    // The file of a profile; empty when the name cannot be a file name (NUL, unpaired
    // surrogate) or there is no folder.
    std::u16string profileFilePath(const std::u16string& name) const;

    // The file format, both ways. Text that is not a JSON object gives the defaults with
    // version 0.0; missing values keep their defaults; qualities are clamped and sizes that are
    // not allowed become 1280 x 800.
    static std::shared_ptr<TRMUserSettingsProfile> parseProfile(std::string_view text);
    static std::string profileText(const ITRMSettingsProfile& profile);

    // Whether a stored profile's file reads as that profile; every state but Readable loads as
    // the built-in values. NotAProfile: not JSON, not an object, or a version, family or known
    // value of the wrong type.
    enum class FileState { Readable, Unreadable, Empty, TooLarge, NotAProfile };
    // readError gets the reason of an Unreadable file.
    FileState checkFile(const std::u16string& name, os::Win32Error& readError) const;
    static bool isProfileText(std::string_view text);
    static constexpr std::int64_t kMaxFileSize = 16 * 1024 * 1024;

private:
    // False when version-8 profiles were there but could not be carried over.
    bool migrateVersion8Profiles();

    bool folderUnavailable_ = false;
    std::u16string folder_;
};
