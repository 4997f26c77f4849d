// A wide path converted for a library that opens files by narrow name (pngquant, libtiff). Its
// narrow ("ANSI") form is the file's native byte path, which every name a folder holds converts to
// without loss; only a text that no name gives (an unpaired surrogate other than an escaped byte)
// has none.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/errors/ErrorDetail.h"

namespace qvutils {

class AnsiPath {
public:
    AnsiPath() = default;

    // Fills both forms from the path (read up to its first NUL), or throws IOException. The direct
    // conversion fails first ([Failed to convert path "<path>" to ANSI,HRESULT(80070459) ...]);
    // then the fallback to the short (8.3) form fails too, since file names here have none and
    // this text names no file: the exception carries that last failure
    // ([Failed to get short path for "<path>",HRESULT(80070002) ...]).
    void set(std::u16string_view path);

    const std::string& getAnsi() const { return ansi_; }
    const char* c_str() const { return ansi_.c_str(); }
    // The wide form that was converted.
    const std::u16string& getWide() const { return wide_; }
    // The detail of the last failed attempt (null when none failed); a throw hands it over.
    const ErrorDetail* getLastError() const { return lastError_.get(); }

private:
    bool convertDirectly(std::u16string_view path);

    std::string ansi_;
    std::u16string wide_;
    std::unique_ptr<ErrorDetail> lastError_;
};

} // namespace qvutils
