// The engine's one interface to zip containers. Office Open XML packages go through ChilkatZip
// (the zip kit); zip files optimised as such go through LibZip. Entry names use "/" between
// folders. Calling order: construct on the archive path, open, any reads and changes (open is
// called again before each access and does nothing while the archive is open), then commit, or
// destruction without commit, which throws every change away. One thread at a time.
#pragma once

#include <string>
#include <vector>

#include "engine/errors/Exception.h"

class TempFile;

class ZipCompression {
public:
    virtual ~ZipCompression() = default;
    // Stores a new archive path, then opens it.
    virtual void openFile(const std::u16string& path) = 0;
    virtual void open() = 0;
    virtual bool exists(const std::u16string& name) = 0;
    // Entries in the archive as opened; pending additions are not counted.
    virtual int getEntryCount() = 0;
    // Replaces the target's content by the entry's uncompressed bytes.
    virtual void extractEntry(const std::u16string& name, TempFile& target) = 0;
    virtual void renameEntry(const std::u16string& oldName, const std::u16string& newName) = 0;
    // A missing entry is no error.
    virtual void deleteEntry(const std::u16string& name) = 0;
    virtual void addEntry(const std::u16string& sourcePath, const std::u16string& name) = 0;
    virtual void replaceEntry(const std::u16string& sourcePath, const std::u16string& name) = 0;
    // Names of the entries that are not folders, in archive order.
    virtual void listEntries(std::vector<std::u16string>& names) = 0;
    virtual void reserved() = 0;
    virtual void endRead() = 0;
    virtual void endChange() = 0;
    // Writes every change to the archive file and closes it.
    virtual void commit(bool keepTimes) = 0;
    virtual bool isPasswordProtected() = 0;
    virtual bool isStronglyEncrypted() = 0;
};

TRM_DECLARE_EXCEPTION(ZipException, Exception, u"Zip exception");
TRM_DECLARE_EXCEPTION(ZipFileNotFoundException, ZipException, u"Zip file not found");
TRM_DECLARE_EXCEPTION(EntryInZipNotFoundException, ZipException, u"Entry in Zip not found");
TRM_DECLARE_EXCEPTION(EntryInZipNotDeletedException, ZipException, u"Entry in Zip not deleted");
TRM_DECLARE_EXCEPTION(ZipExtractException, ZipException, u"Zip Extraction failed");
TRM_DECLARE_EXCEPTION(ZipWriteException, ZipException, u"Zip Write failed");
TRM_DECLARE_EXCEPTION(ZipAppendException, ZipException, u"Appending to Zip failed");
TRM_DECLARE_EXCEPTION(ZeroSizeXMLException, ZipException, u"Failed to extract 0 byte XML file");
