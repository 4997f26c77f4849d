// Reader of a OneDrive client's ".dat" settings file: a 536-byte header, then records of 1160
// bytes; records of type 2 are folders (id at 24, parent id at 63, both 32 ASCII hexadecimal
// digits; the UTF-16LE name from 184 up to its NUL or the record's end). Read-only; the file stays
// open while the reader lives. Every failure throws OneDriveDatFileError with a fixed text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "TRMAOfficeRibbonAddin/onedrive/OneDriveFolderRecord.h"

class OneDriveDatFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OneDriveDatFile {
public:
    // Checks the length, opens the file and indexes its folder records (a later record of the
    // same id wins).
    static std::unique_ptr<OneDriveDatFile> create(const std::u16string& path);

    // The folder's record read afresh, or null when the id is not indexed. A UTF-16 id is taken
    // by the low byte of each unit.
    std::unique_ptr<OneDriveFolderRecord> findFolder(std::string_view id) const;
    std::unique_ptr<OneDriveFolderRecord> findFolder(std::u16string_view id) const;

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    explicit OneDriveDatFile(std::FILE* file) : file_(file) {}
    static bool hasExpectedLength(const std::u16string& path);
    void indexFolders();
    OneDriveFolderRecord readFolderRecord(std::int64_t offset) const;

    std::unique_ptr<std::FILE, Closer> file_;
    std::unordered_map<std::string, std::int64_t> index_;
};
