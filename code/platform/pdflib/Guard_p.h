// Inside the layer: every public operation runs its qpdf calls through guarded, so that whatever
// qpdf, the decoders or the standard library throw leaves the layer as an Error.
#pragma once

#include <utility>

#include "platform/pdflib/Error.h"

namespace pdflib::detail {

// Called inside a catch block: throws the exception in hand again as an Error.
[[noreturn]] void rethrowAsError();

template <class Body> decltype(auto) guarded(Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        rethrowAsError();
    }
}

} // namespace pdflib::detail
