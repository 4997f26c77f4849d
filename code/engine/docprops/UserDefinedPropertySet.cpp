/*
 * Reads and writes named properties through a property set that is opened on first need. Each
 * public operation except commit() goes through access(), which opens the set for reading, reopens
 * it for writing or creates it, and notes whether it holds 8-bit strings; write() uses that note
 * to convert text.
 */
#include "engine/docprops/UserDefinedPropertySet.h"

#include "engine/errors/Exception.h"
#include "utils/TextConversion.h"

using namespace olestorage;

namespace {

[[noreturn]] void fail(HRESULT hr, const char16_t* context) { throw IOException(new HRESULTErrorDetail(hr, context)); }

} // namespace

UserDefinedPropertySet::UserDefinedPropertySet(StoragePtr storage) : storage_(std::move(storage)) {}

UserDefinedPropertySet::~UserDefinedPropertySet() {
    set_.reset();
    storage_.reset();
}

bool UserDefinedPropertySet::access(bool forWriting) {
    // A set open for writing also serves reads; one open only for reading is dropped and reopened
    // when a write comes.
    if (set_ && (writable_ || !forWriting))
        return true;
    set_.reset();
    HRESULT hr = UserDefinedProperties::open(storage_, forWriting, set_);
    if (hr == STG_E_FILENOTFOUND) {
        if (!forWriting)
            return false;
        hr = UserDefinedProperties::create(storage_, set_);
        if (hr != S_OK) {
            set_.reset();
            fail(hr, u"creating user-defined property set");
        }
    } else if (hr != S_OK) {
        set_.reset();
        fail(hr, u"opening user-defined property set");
    }
    writable_ = forWriting;
    ansi_ = set_->isAnsi();
    return true;
}

bool UserDefinedPropertySet::isAnsi() { return access(false) && ansi_; }

bool UserDefinedPropertySet::read(const std::u16string& name, PropertyValue& value) {
    if (!access(false))
        return false;
    // Read into a local first, so the caller's value stays untouched when the name is missing or
    // the read fails.
    PropertyValue found;
    HRESULT hr = set_->read(name, found);
    if (hr == S_FALSE)
        return false;
    if (hr != S_OK)
        fail(hr, u"reading property");
    value = std::move(found);
    return true;
}

void UserDefinedPropertySet::write(const std::u16string& name, const PropertyValue& value) {
    access(true);
    PropertyValue converted = value;
    if (ansi_ && value.type == VT_LPWSTR) {
        std::string ansi = qvutils::toCodePageLossless(value.text, qvutils::kAnsiCodePage);
        // An empty result for non-empty text means the conversion would lose characters; the wide
        // string is then written unchanged.
        if (!ansi.empty() || value.text.empty())
            converted = PropertyValue::lpstr(std::move(ansi));
    } else if (!ansi_ && value.type == VT_LPSTR) {
        // When the bytes can't be decoded, the 8-bit value is written as it came.
        if (auto wide = qvutils::fromCodePage(value.bytes, qvutils::kAnsiCodePage))
            converted = PropertyValue::lpwstr(std::move(*wide));
    }
    if (HRESULT hr = set_->write(name, converted); hr != S_OK)
        fail(hr, u"writing property");
}

void UserDefinedPropertySet::commit() {
    if (!set_)
        return;
    if (HRESULT hr = set_->commit(); hr != S_OK)
        fail(hr, u"committing property change");
}
