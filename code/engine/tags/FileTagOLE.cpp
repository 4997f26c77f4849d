/*
 * Moves the tag between a compound file's user-defined properties and the fields of the object.
 * load() turns the first property it can read into bytes and parses them; write() builds the bytes
 * once and stores them in both forms. Items of a type the codec doesn't know wait in unknown_
 * between the two, so write() loads first: otherwise it would replace the list without them.
 */
#include "engine/tags/FileTagOLE.h"

#include "engine/docprops/UserDefinedPropertySet.h"
#include "engine/errors/Exception.h"
#include "platform/olestorage/PropertySet.h"
#include "utils/TextConversion.h"

using namespace olestorage;

namespace {

const std::u16string kBlobName = u"QVTAG";
const std::u16string kTextName = u"QVTAG2";

StoragePtr openTagStorage(const std::u16string& path, std::uint32_t mode) {
    StoragePtr storage;
    if (HRESULT hr = openStorage(path, mode, storage); hr != S_OK)
        throw IOException(new HRESULTErrorDetail(hr, u"opening storage"));
    return storage;
}

std::string tagBytes(const PropertyValue& value) {
    switch (value.type) {
    case VT_BLOB:
        return value.bytes;
    case VT_LPSTR:
        return tagcodec::decodeHexStrict(value.bytes);
    case VT_LPWSTR:
        return tagcodec::decodeHexStrict(qvutils::toCodePageLossless(value.text, qvutils::kAnsiCodePage));
    default:
        return {};
    }
}

} // namespace

FileTagOLE::FileTagOLE(std::u16string path) : path_(std::move(path)) {}

FileTagOLE::~FileTagOLE() = default;

void FileTagOLE::load() {
    UserDefinedPropertySet set(openTagStorage(path_, STGM_READ | STGM_SHARE_DENY_NONE));
    PropertyValue value;
    // The blob wins whenever it can be read, even if it then yields no items; the text form is
    // tried only when reading the blob fails.
    if (!set.read(kBlobName, value) && !set.read(kTextName, value))
        return;
    tagcodec::Contents contents = tagcodec::parseItems(tagBytes(value));
    size_ = contents.size;
    version_ = contents.version;
    settings_ = contents.settings;
    unknown_ = std::move(contents.unknown);
}

void FileTagOLE::write() {
    ensureLoaded();
    std::string bytes = tagcodec::buildItems(tagcodec::Contents{size_, version_, settings_, unknown_});
    if (bytes.empty())
        return;
    StoragePtr storage = openTagStorage(path_, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    {
        // The inner block commits and destroys the property set before the storage that holds it
        // is committed.
        UserDefinedPropertySet set(storage);
        set.write(kBlobName, PropertyValue::blob(bytes));
        set.write(kTextName, PropertyValue::lpstr(tagcodec::hexText(bytes, false)));
        set.commit();
    }
    if (HRESULT hr = storage->commit(STGC_CONSOLIDATE); hr != S_OK)
        throw IOException(new HRESULTErrorDetail(hr, u"committing storage"));
}
