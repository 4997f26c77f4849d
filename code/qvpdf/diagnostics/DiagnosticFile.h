// An output of the diagnostic exports: a text opened for appending, or a file written afresh. Line feeds of text are stored as
// CR LF, the line ends of every diagnostic file; bytes copied from a PDF are stored
// as they are. A failed write is remembered and ends the writing (no text with a hole in it), so a caller
// never reports a short file as written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class DiagnosticFile {
public:
    DiagnosticFile() = default;
    virtual ~DiagnosticFile() = default;

    // False when the file can neither be opened nor created.
    bool openForAppend(const std::u16string& path);
    // Creates the file, or empties it; errno tells why when it answers false.
    bool openForWrite(const std::u16string& path);
    bool isOpen() const { return file_ != nullptr; }
    // The file's size when opened; 0 for a new file.
    std::int64_t sizeWhenOpened() const { return sizeWhenOpened_; }

    void writeText(std::string_view text);
    void writeBytes(std::string_view bytes);
    // Closes the file: true when it was open and everything reached it (errno tells why not).
    bool close();

private:
    bool open(const std::u16string& path, const char* mode);

    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::int64_t sizeWhenOpened_ = 0;
    bool failed_ = false;
};

// The note that the PDF could not be opened: "Failed to open file" appended to "failure.txt" in
// the output path's folder. False, and nothing written, when the path names no folder.
bool writeFailureNote(const std::u16string& outputPath);
