// The one error type of the PDF layer: every failure of the PDF library, of a decoder or of a
// limit the layer sets is thrown as an Error with a code and an English text. Callers compare the
// code's low 16 bits.
#pragma once

#include <exception>
#include <string>

namespace pdflib {

enum ErrorCode : int {
    kErrorGeneral = 1,     // the library failed for a reason of its own
    kErrorDamaged = 2,     // the file, or an object in it, is damaged beyond repair
    kErrorUnsupported = 3, // a filter or structure the layer does not handle
    kErrorLimit = 4,       // a size, count or nesting limit was reached, or memory ran out
    kErrorFile = 5,        // the file system refused (open, write, rename)
    kErrorDiskFull = 6,    // the disk written to (or the user's quota) is full
    kErrorReplaced = 18,   // an image's samples were asked for after its data was replaced
    kErrorPassword = 39,   // the document is encrypted and needs a password
};

class Error : public std::exception {
public:
    Error(int code, std::string text) : code_(code), text_(std::move(text)) {}

    int code() const noexcept { return code_; }
    const std::string& text() const noexcept { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    int code_;
    std::string text_;
};

} // namespace pdflib
