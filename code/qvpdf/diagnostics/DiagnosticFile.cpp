/*
 * Wraps a stdio file so that callers can write a whole diagnostic text and learn from close()
 * alone whether all of it arrived.
 */
#include "qvpdf/diagnostics/DiagnosticFile.h"

#include <algorithm>

#include "platform/os/Files.h"
#include "utils/PathUtils.h"

bool DiagnosticFile::open(const std::u16string& path, const char* mode) {
    // Closes a file still open from an earlier use.
    file_.reset(os::openFile(path, mode));
    failed_ = false;
    sizeWhenOpened_ = 0;
    return file_ != nullptr;
}

bool DiagnosticFile::openForAppend(const std::u16string& path) {
    if (!open(path, "ab"))
        return false;
    // The position after opening with "ab" is implementation-defined before the first write, so it
    // is moved to the end. If that fails, the size stays 0 and the file is still usable.
    if (os::seekFile(file_.get(), 0, SEEK_END) == 0)
        sizeWhenOpened_ = std::max<std::int64_t>(ftello(file_.get()), 0);
    return true;
}

bool DiagnosticFile::openForWrite(const std::u16string& path) {
    return open(path, "wb");
}

void DiagnosticFile::writeText(std::string_view text) {
    std::string stored;
    stored.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // A CR already in the text is kept, so "\r\n" would become "\r\r\n".
        if (c == '\n')
            stored += '\r';
        stored += c;
    }
    writeBytes(stored);
}

void DiagnosticFile::writeBytes(std::string_view bytes) {
    if (file_ && !failed_ && !bytes.empty() && os::writeBytes(file_.get(), bytes.data(), bytes.size()) != bytes.size())
        failed_ = true;
}

bool DiagnosticFile::close() {
    if (!file_)
        return false;
    // Releasing first keeps the deleter from closing twice. fclose flushes the buffer, so a full
    // disk may show only here.
    const bool closed = std::fclose(file_.release()) == 0;
    return closed && !failed_;
}

bool writeFailureNote(const std::u16string& outputPath) {
    const std::u16string folder = qvutils::parent(outputPath);
    if (folder.empty())
        return false;
    DiagnosticFile note;
    if (!note.openForAppend(qvutils::join(folder, u"failure.txt")))
        return false;
    note.writeText("Failed to open file\n");
    return note.close();
}
