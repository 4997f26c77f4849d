// Inside the layer: a PDF file as qpdf reads it, through positioned reads into a block of its own.
// qpdf's own file source asks the system for the position and seeks on every object it reads
// (formatting a message for each seek): on a file of 100,000 small pages that was 3.9 million
// system calls, a fifth of the time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <qpdf/InputSource.hh>

namespace pdflib::detail {

class FileSource : public InputSource {
public:
    // Opens a user's file (regular files only); throws QPDFSystemError when it cannot be opened.
    explicit FileSource(std::u16string_view path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    qpdf_offset_t findAndSkipNextEOL() override;
    std::string const& getName() const override { return name_; }
    qpdf_offset_t tell() override { return position_; }
    void seek(qpdf_offset_t offset, int whence) override;
    void rewind() override { position_ = 0; }
    size_t read(char* buffer, size_t length) override;
    void unreadCh(char ch) override;

private:
    // Makes the block hold the bytes from offset on; false at the end of the file.
    bool load(qpdf_offset_t offset);

    int fd_;
    std::string name_;
    qpdf_offset_t size_ = 0;
    qpdf_offset_t position_ = 0;
    std::vector<char> block_;
    qpdf_offset_t blockStart_ = 0;
    std::size_t blockLength_ = 0;
};

} // namespace pdflib::detail
