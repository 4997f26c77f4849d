// A wide path converted for a library that opens files by narrow ANSI name (pngquant, libtiff).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/errors/ErrorDetail.h"

namespace qvutils {

class AnsiPath {
public:
    AnsiPath() = default;

    // Fills both forms, or throws IOException whose detail says which conversion failed:
    // [Failed to convert path "<path>" to ANSI,HRESULT(...)]. There are no short (8.3) names to
    // fall back on, so a path the ANSI code page cannot hold exactly always fails.
    void set(std::u16string_view path);

    const std::string& getAnsi() const { return ansi_; }
    const char* c_str() const { return ansi_.c_str(); }
    // The wide form that was converted.
    const std::u16string& getWide() const { return wide_; }
    // The detail of the last failed attempt (null when none failed); a throw hands it over.
    const ErrorDetail* getLastError() const { return lastError_.get(); }

private:
    std::string ansi_;
    std::u16string wide_;
    std::unique_ptr<ErrorDetail> lastError_;
};

} // namespace qvutils
