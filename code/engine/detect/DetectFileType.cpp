#include "engine/detect/DetectFileType.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "engine/detect/JpegHeaderProbe.h"
#include "engine/ole/OLEStorage.h"
#include "engine/ole/OLEStorageException.h"
#include "engine/versioncheck/OldVersion.h"
#include "engine/ole/Stream.h"
#include "engine/ooxml/PartNames.h"
#include "engine/zip/ChilkatZip.h"
#include "platform/os/Files.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Up to count bytes from the start of the file; fewer for a short or unreadable file.
std::size_t readHead(const std::u16string& path, unsigned char* buffer, std::size_t count) {
    std::unique_ptr<std::FILE, FileCloser> file(os::openFile(path, "rb"));
    if (!file) return 0;
    return std::fread(buffer, 1, count, file.get());
}

bool streamOpens(OLEStorage& storage, const std::u16string& name) {
    try {
        Stream stream(name);
        return stream.open(storage);
    } catch (...) {
        return false;
    }
}

// An entry of the name, a stream as it should be or, in a damaged file, a storage: the file is of
// that kind, and its driver reports the damage.
bool hasEntry(OLEStorage& storage, const std::u16string& name) {
    if (streamOpens(storage, name))
        return true;
    try {
        return storage.hasSubstorage(name);
    } catch (...) {
        return false;
    }
}

bool isOldPowerPoint(OLEStorage& storage) {
    try {
        OldVersion check(storage);
        return false;
    } catch (const OldVersionException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// 1: Open XML package kinds by their marker parts. opened tells whether the zip kit read the file.
int probeOpenXML(const std::u16string& path, bool& opened) {
    opened = false;
    try {
        ChilkatZip zip(path);
        zip.open();
        opened = true;
        if (zip.exists(u"_xmlsignatures/origin.sigs")) return DetectFileType::SignedOpenXML;
        if (zip.exists(u"word/document*.xml")) return DetectFileType::WordOpenXML;
        if (zip.exists(u"ppt/presentation.xml")) return DetectFileType::PowerPointOpenXML;
        if (zip.exists(u"xl/workbook.xml")) return DetectFileType::ExcelOpenXML;
    } catch (...) {
    }
    return DetectFileType::Unknown;
}

// 2: encrypted packages take their kind from the extension.
int probeEncrypted(const std::u16string& path) {
    if (!isEncryptedOfficePackage(path)) return DetectFileType::Unknown;
    switch (officeKindForExtension(path)) {
    case 1: return DetectFileType::WordOpenXML;
    case 2: return DetectFileType::PowerPointOpenXML;
    case 3: return DetectFileType::ExcelOpenXML;
    default: return DetectFileType::EncryptedOffice;
    }
}

// 3: compound files by their main stream. A sharing violation passes to the caller.
int probeCompoundFile(const std::u16string& path) {
    std::unique_ptr<OLEStorage> storage;
    try {
        storage = std::make_unique<OLEStorage>();
        storage->open(path);
    } catch (const OLEStorageSharingException&) {
        throw;
    } catch (...) {
        return DetectFileType::Unknown;
    }
    // PowerPoint 4 and older ("PP40", "Header") go the PowerPoint way, where the dual-storage road
    // may still find a PowerPoint 97 part.
    if (isOldPowerPoint(*storage)) return DetectFileType::PowerPoint97;
    if (hasEntry(*storage, u"PowerPoint Document")) return DetectFileType::PowerPoint97;
    if (hasEntry(*storage, u"WordDocument")) return DetectFileType::Word97;
    if (hasEntry(*storage, u"Workbook") || streamOpens(*storage, u"Book")) return DetectFileType::Excel97;
    return DetectFileType::Unknown;
}

// The text of the whole path from its last dot, lower-cased, mentions "zip" (.zip, .zipx, .gzip).
bool hasZipLikeExtension(const std::u16string& path) {
    auto dot = path.rfind(u'.');
    if (dot == std::u16string::npos) return false;
    std::u16string ext = path.substr(dot);
    for (auto& c : ext)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return ext.find(u"zip") != std::u16string::npos;
}

bool startsWith(const unsigned char* head, std::size_t size, std::initializer_list<unsigned char> signature) {
    return size >= signature.size() && std::equal(signature.begin(), signature.end(), head);
}

// The types told by the first bytes alone: PDF (its marker anywhere in the head), TIFF and PNG.
int typeOfHead(const unsigned char* head, std::size_t size) {
    for (std::size_t i = 0; i + 4 <= size; ++i)
        if (std::memcmp(head + i, "%PDF", 4) == 0) return DetectFileType::PDF;
    if (startsWith(head, size, {0x49, 0x49, 0x2A, 0x00}) || startsWith(head, size, {0x4D, 0x4D, 0x00, 0x2A}))
        return DetectFileType::TIFF;
    if (startsWith(head, size, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A})) return DetectFileType::PNG;
    return DetectFileType::Unknown;
}

int probeContent(const std::u16string& path, bool opensAsZip) {
    if (hasJpegHeader(path)) return DetectFileType::JPEG;
    if (opensAsZip && hasZipLikeExtension(path)) return DetectFileType::Zip;

    std::array<unsigned char, kDetectionHeadBytes> head{};
    return typeOfHead(head.data(), readHead(path, head.data(), head.size()));
}

} // namespace

bool mayBeRecognisedType(const unsigned char* head, std::size_t size) {
    // Zip archives and Open XML packages start with "PK" (a local header, a spanning marker or,
    // empty, the end of the directory); compound files with their signature; JPEG files with a
    // start-of-image marker, which the JPEG library requires first.
    return startsWith(head, size, {0x50, 0x4B}) ||
           startsWith(head, size, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) ||
           startsWith(head, size, {0xFF, 0xD8}) || typeOfHead(head, size) != DetectFileType::Unknown;
}

bool isEncryptedOfficePackage(const std::u16string& path) {
    try {
        OLEStorage storage;
        storage.open(path);
        return streamOpens(storage, u"EncryptedPackage");
    } catch (...) {
        return false;
    }
}

bool isDamagedCompoundFile(const std::u16string& path) {
    return olestorage::hasStorageSignature(path) && isStorageDamage(olestorage::verifyStorage(path));
}

DetectFileType::DetectFileType(const std::u16string& path) {
    bool opensAsZip = false;
    type_ = probeOpenXML(path, opensAsZip);
    if (type_ == Unknown) type_ = probeEncrypted(path);
    if (type_ == Unknown) type_ = probeCompoundFile(path);
    if (type_ == Unknown) type_ = probeContent(path, opensAsZip);
}
