// Inside the layer: the qpdf handle behind an Object.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include "platform/pdflib/Object.h"

namespace pdflib {

struct Object::Handle {
    QPDFObjectHandle object;
};

struct ObjectAccess {
    static Object wrap(QPDFObjectHandle object) {
        return Object(std::make_shared<Object::Handle>(Object::Handle{std::move(object)}));
    }
    static QPDFObjectHandle& handle(const Object& object) { return object.handle_->object; }
};

namespace detail {

inline Object wrap(QPDFObjectHandle object) {
    return ObjectAccess::wrap(std::move(object));
}
inline QPDFObjectHandle& unwrap(const Object& object) {
    return ObjectAccess::handle(object);
}
// qpdf writes names with their leading "/".
inline std::string key(std::string_view name) {
    return "/" + std::string(name);
}

} // namespace detail
} // namespace pdflib
