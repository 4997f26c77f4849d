// Inside the layer: every public operation runs its qpdf calls through guarded, so that whatever
// qpdf, the decoders or the standard library throw leaves the layer as an Error.
#pragma once

#include <string>
#include <utility>

#include "platform/os/Win32Error.h"
#include "platform/pdflib/Error.h"

namespace pdflib::detail {

// Called inside a catch block: throws the exception in hand again as an Error. Its text never
// names the file: the layer may be reading a working copy whose name means nothing to the user.
[[noreturn]] void rethrowAsError();

// The layer's error for a file-system failure, with the system's English text of it: a full disk
// has a code of its own.
Error fileError(os::Win32Error error);

template <class Body> decltype(auto) guarded(Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        rethrowAsError();
    }
}

} // namespace pdflib::detail
