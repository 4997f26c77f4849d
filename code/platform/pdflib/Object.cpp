/*
 * Builds PDF values and reads or edits them through qpdf handles. An Object is unwrapped to its
 * handle, the handle's type is tested, and what comes back is wrapped again or turned into a plain
 * C++ value. The typed readers answer a mismatch with null, zero, false or an empty result, while
 * put and append throw, so an edit is not silently lost. Dictionary access goes through one helper
 * that lets a stream stand for its dictionary.
 */
#include "platform/pdflib/Object.h"

#include "platform/pdflib/Guard_p.h"
#include "platform/pdflib/Object_p.h"
#include "platform/pdflib/StreamReading_p.h"

namespace pdflib {

using detail::guarded;
using detail::key;
using detail::unwrap;
using detail::wrap;

// A default Object holds a real handle to the PDF null, so unwrap has a handle to return here too.
Object::Object() : Object(std::make_shared<Handle>(Handle{QPDFObjectHandle::newNull()})) {}

Object Object::boolean(bool value) {
    return wrap(QPDFObjectHandle::newBool(value));
}
Object Object::integer(std::int64_t value) {
    return wrap(QPDFObjectHandle::newInteger(value));
}
// Six decimal places are kept: 0.12345678 is stored as 0.123457, and 0.0000001 becomes zero.
Object Object::real(double value) {
    return guarded([&] { return wrap(QPDFObjectHandle::newReal(value, 6)); });
}
Object Object::name(std::string_view name) {
    return wrap(QPDFObjectHandle::newName(key(name)));
}
Object Object::string(std::string_view bytes) {
    return wrap(QPDFObjectHandle::newString(std::string(bytes)));
}
Object Object::dictionary() {
    return wrap(QPDFObjectHandle::newDictionary());
}
Object Object::array() {
    return wrap(QPDFObjectHandle::newArray());
}

// Uninitialized handles and objects whose QPDF is gone count as Null, so callers have a single
// empty case. Kinds that are not ordinary values, such as content stream operators, end up as
// Other.
ObjectType Object::type() const {
    return guarded([&] {
        QPDFObjectHandle& o = unwrap(*this);
        switch (o.getTypeCode()) {
        case ::ot_null:
        case ::ot_uninitialized:
        case ::ot_destroyed:
            return ObjectType::Null;
        case ::ot_boolean:
            return ObjectType::Boolean;
        case ::ot_integer:
            return ObjectType::Integer;
        case ::ot_real:
            return ObjectType::Real;
        case ::ot_name:
            return ObjectType::Name;
        case ::ot_string:
            return ObjectType::String;
        case ::ot_array:
            return ObjectType::Array;
        case ::ot_dictionary:
            return ObjectType::Dictionary;
        case ::ot_stream:
            return ObjectType::Stream;
        default:
            return ObjectType::Other;
        }
    });
}

bool Object::isIndirect() const {
    return unwrap(*this).isIndirect();
}

// A direct object has no number of its own and gives 0 0.
ObjectId Object::id() const {
    const QPDFObjGen og = unwrap(*this).getObjGen();
    return {og.getObj(), og.getGen()};
}

// Compares identity, not content: two integers of value 5 created separately are different
// objects.
bool Object::sameObject(const Object& other) const {
    return unwrap(*this).isSameObjectAs(unwrap(other));
}

bool Object::boolValue() const {
    return guarded([&] { return unwrap(*this).isBool() && unwrap(*this).getBoolValue(); });
}

// A real is not converted: 3.7 gives 0 here, not 3. numberValue takes both kinds.
std::int64_t Object::integerValue() const {
    return guarded([&] {
        return unwrap(*this).isInteger() ? static_cast<std::int64_t>(unwrap(*this).getIntValue()) : 0;
    });
}

double Object::numberValue() const {
    return guarded([&] { return unwrap(*this).isNumber() ? unwrap(*this).getNumericValue() : 0.0; });
}

// qpdf keeps the leading slash in a name; substr(1) drops it, so /DeviceRGB reads as DeviceRGB.
std::string Object::nameValue() const {
    return guarded(
        [&] { return unwrap(*this).isName() ? unwrap(*this).getName().substr(1) : std::string(); });
}

std::string Object::stringBytes() const {
    return guarded([&] { return unwrap(*this).isString() ? unwrap(*this).getStringValue() : std::string(); });
}

// Decodes the string to UTF-8: the bytes FE FF 00 41 give "A" here, but all four bytes from
// stringBytes.
std::string Object::textValue() const {
    return guarded([&] { return unwrap(*this).isString() ? unwrap(*this).getUTF8Value() : std::string(); });
}

namespace {

// Anything but a stream comes back unchanged, so callers still have to test isDictionary. The
// returned handle shares the underlying dictionary, which is why edits through it reach the
// original.
QPDFObjectHandle dictionaryOf(QPDFObjectHandle& o) {
    return o.isStream() ? o.getDict() : o;
}

} // namespace

// qpdf treats an entry whose value is null as absent, so this is false for it.
bool Object::hasKey(std::string_view name) const {
    return guarded([&] {
        QPDFObjectHandle d = dictionaryOf(unwrap(*this));
        return d.isDictionary() && d.hasKey(key(name));
    });
}

Object Object::get(std::string_view name) const {
    return guarded([&] {
        QPDFObjectHandle d = dictionaryOf(unwrap(*this));
        return wrap(d.isDictionary() ? d.getKey(key(name)) : QPDFObjectHandle::newNull());
    });
}

std::vector<std::string> Object::keys() const {
    return guarded([&] {
        std::vector<std::string> names;
        QPDFObjectHandle d = dictionaryOf(unwrap(*this));
        if (d.isDictionary())
            for (const std::string& k : d.getKeys())
                names.push_back(k.substr(1));
        return names;
    });
}

void Object::put(std::string_view name, const Object& value) {
    guarded([&] {
        QPDFObjectHandle d = dictionaryOf(unwrap(*this));
        if (!d.isDictionary())
            throw Error(kErrorGeneral, "not a dictionary");
        d.replaceKey(key(name), unwrap(value));
    });
}

void Object::remove(std::string_view name) {
    guarded([&] {
        QPDFObjectHandle d = dictionaryOf(unwrap(*this));
        if (d.isDictionary())
            d.removeKey(key(name));
    });
}

std::size_t Object::size() const {
    return guarded([&] {
        QPDFObjectHandle& o = unwrap(*this);
        return o.isArray() ? static_cast<std::size_t>(o.getArrayNItems()) : std::size_t{0};
    });
}

// Past the end gives null, which looks the same as a null stored in the array. The bound is
// checked before the index is narrowed to int.
Object Object::at(std::size_t index) const {
    return guarded([&] {
        QPDFObjectHandle& o = unwrap(*this);
        if (!o.isArray() || index >= static_cast<std::size_t>(o.getArrayNItems()))
            return Object();
        return wrap(o.getArrayItem(static_cast<int>(index)));
    });
}

void Object::append(const Object& value) {
    guarded([&] {
        QPDFObjectHandle& o = unwrap(*this);
        if (!o.isArray())
            throw Error(kErrorGeneral, "not an array");
        o.appendItem(unwrap(value));
    });
}

// Unlike get, this gives null for a plain dictionary.
Object Object::streamDictionary() const {
    return guarded([&] {
        QPDFObjectHandle& o = unwrap(*this);
        return wrap(o.isStream() ? o.getDict() : QPDFObjectHandle::newNull());
    });
}

std::string Object::storedData(std::size_t maxBytes) const {
    return guarded([&] { return detail::readStream(unwrap(*this), qpdf_dl_none, maxBytes); });
}

std::int64_t Object::storedLength() const {
    return guarded([&] { return detail::storedStreamLength(unwrap(*this)); });
}

// The specialized level undoes the general-purpose filters and RunLengthDecode, but not lossy ones
// such as DCTDecode.
std::string Object::decodedData(std::size_t maxBytes) const {
    return guarded([&] { return detail::readStream(unwrap(*this), qpdf_dl_specialized, maxBytes); });
}

} // namespace pdflib
