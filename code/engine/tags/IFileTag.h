// The optimisation tag inside an Office document: the program version that optimised it, the
// settings it used and the file's size afterwards. FileTagOLE keeps it among the user-defined
// properties of a 97-2003 compound file, FileTagOOXML as custom properties of an Open XML package.
//
// Every get and set loads the tag from the file first (once per object); sets change only the
// values in memory, and nothing reaches the file before write(). One object per file and purpose,
// used on one thread.
#pragma once

#include <cstdint>

class IFileTag {
public:
    struct LastOptimizedSize {
        std::int64_t size = 0; // the file's size in bytes as recorded

        friend bool operator==(const LastOptimizedSize&, const LastOptimizedSize&) = default;
    };

    struct VersionInfo {
        int major = 0;
        int minor = 0;
        int build = 0;
        bool serverEdition = false;

        friend bool operator==(const VersionInfo&, const VersionInfo&) = default;
    };

    // Stored as 7 bytes: four flags and a 4-bit quality level, then three 16-bit numbers.
    struct SettingsInfo {
        bool allowJPEGConversion = false;
        bool allowResizing = false;
        bool deleteCroppedAreas = false;
        bool flattenEmbeddedObjects = false;
        int jpegQualityLevel = 0;
        int screenWidth = 0;
        int screenHeight = 0;
        int documentDotsPerInch = 0;

        friend bool operator==(const SettingsInfo&, const SettingsInfo&) = default;
    };

    virtual ~IFileTag() = default;

    virtual void setLastOptimizedSize(const LastOptimizedSize& size) = 0;
    // False when the tag holds no size.
    virtual bool getLastOptimizedSize(LastOptimizedSize& size) = 0;
    // Stores the tag's current contents in the file.
    virtual void write() = 0;
    virtual void setSettingsInfo(const SettingsInfo& settings) = 0;
    virtual bool getSettingsInfo(SettingsInfo& settings) = 0;
    virtual void setVersionInfo(const VersionInfo& version) = 0;
    // False when the file carries no tag.
    virtual bool getVersionInfo(VersionInfo& version) = 0;
};
