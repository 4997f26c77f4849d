#include "utils/AnsiPath.h"

#include "engine/errors/Exception.h"
#include "platform/os/Win32Error.h"
#include "utils/TextConversion.h"

namespace qvutils {

namespace {

std::unique_ptr<ErrorDetail> failure(std::u16string text, os::Win32Error error) {
    return std::make_unique<DualErrorDetail>(new StringErrorDetail(std::move(text)),
                                             new HRESULTErrorDetail(os::hresultFromWin32(error), u""));
}

std::u16string quoted(std::u16string_view path) {
    return u"\"" + std::u16string(path) + u"\"";
}

} // namespace

void AnsiPath::set(std::u16string_view path) {
    ansi_.clear();
    wide_.clear();
    path = path.substr(0, path.find(u'\0'));
    if (convertDirectly(path))
        return;
    // A short form is what the file system calls an existing file; here that is the name itself,
    // and a text without a byte form names no file.
    lastError_ = failure(u"Failed to get short path for " + quoted(path), os::ERROR_FILE_NOT_FOUND);
    throw IOException(lastError_.release());
}

bool AnsiPath::convertDirectly(std::u16string_view path) {
    std::string ansi = toAnsiPath(path);
    if (ansi.empty() && !path.empty()) {
        lastError_ = failure(u"Failed to convert path " + quoted(path) + u" to ANSI", os::ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    ansi_ = std::move(ansi);
    wide_ = std::u16string(path);
    return true;
}

} // namespace qvutils
