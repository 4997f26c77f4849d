// A file of the main window's list: its name after its picture (the full path as tooltip) and
// its size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fileicons/FileIconSource.h"
#include "lists/records/CTRMHyperlinkRecord.h"

class CTRMOrigFileRecord : public CTRMHyperlinkRecord {
public:
    CTRMOrigFileRecord(std::u16string path, std::uint64_t size, std::shared_ptr<FileIconSource> iconSource);

    const std::u16string& path() const { return path_; }
    std::uint64_t size() const { return size_; }

private:
    std::u16string path_;
    std::uint64_t size_;
};
