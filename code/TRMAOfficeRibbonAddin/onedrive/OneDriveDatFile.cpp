/*
 * Reads folder records from a OneDrive data file made of a fixed header and records of equal size.
 * create checks the length, opens the file and walks it once, keeping only each folder's id and
 * position. findFolder then reads the full record from disk when asked. All reads share one file
 * position, even in const methods, so each read seeks first and calls must not overlap.
 */
#include "TRMAOfficeRibbonAddin/onedrive/OneDriveDatFile.h"

#include <array>

#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace {

constexpr std::int64_t kHeaderSize = 536;
constexpr std::size_t kRecordSize = 1160;
constexpr unsigned char kFolderRecord = 2;
constexpr std::size_t kIdOffset = 24;
constexpr std::size_t kParentIdOffset = 63;
constexpr std::size_t kIdLength = 32;
constexpr std::size_t kNameOffset = 184;

using Record = std::array<unsigned char, kRecordSize>;

bool readRecord(std::FILE* file, Record& record) {
    // Clears what an earlier read left; a short read counts as failure.
    record.fill(0);
    return std::fread(record.data(), 1, record.size(), file) == record.size();
}

std::string hexId(const Record& record, std::size_t offset) {
    std::string id(reinterpret_cast<const char*>(record.data() + offset), kIdLength);
    // Ids are checked when a record is read out, not while indexing, so a bad id does not stop
    // create.
    for (const char c : id)
        if (os::hexDigitValue(static_cast<unsigned char>(c)) < 0)
            throw OneDriveDatFileError("Invalid ID in folder record");
    return id;
}

std::u16string folderName(const Record& record) {
    std::u16string name;
    // The name ends at a zero unit or at the end of the record, which leaves room for 488 units.
    // The low byte comes first: 0x41 0x00 gives 0x0041.
    for (std::size_t at = kNameOffset; at + 1 < kRecordSize; at += 2) {
        const auto unit = static_cast<char16_t>(record[at] | record[at + 1] << 8);
        if (unit == 0)
            break;
        name += unit;
    }
    return name;
}

} // namespace

std::unique_ptr<OneDriveDatFile> OneDriveDatFile::create(const std::u16string& path) {
    if (!hasExpectedLength(path))
        throw OneDriveDatFileError("Stream length does not match expectations for OneDrive data file");
    std::FILE* file = os::openFile(path, "rb");
    if (!file)
        throw OneDriveDatFileError("Failed to open OneDrive data file stream");
    // The object holds the stream before indexing starts, so both are released if indexFolders
    // throws.
    std::unique_ptr<OneDriveDatFile> dat(new OneDriveDatFile(file));
    dat->indexFolders();
    return dat;
}

bool OneDriveDatFile::hasExpectedLength(const std::u16string& path) {
    os::FileInfo info;
    // A missing path or a directory also fails here, so create reports it as a length mismatch.
    if (os::fileInfo(path, info) != os::ERROR_SUCCESS_ || !info.isRegularFile)
        return false;
    // A header alone is accepted and gives an empty index; two records make 536 + 2 * 1160 = 2856
    // bytes.
    return info.size >= kHeaderSize && (info.size - kHeaderSize) % static_cast<std::int64_t>(kRecordSize) == 0;
}

void OneDriveDatFile::indexFolders() {
    std::FILE* file = file_.get();
    if (os::seekFile(file, kHeaderSize, SEEK_SET) != 0)
        throw OneDriveDatFileError("Failed to seek past file header");
    for (;;) {
        const int type = std::fgetc(file);
        if (type == EOF) {
            if (std::feof(file))
                return;
            throw OneDriveDatFileError("Failed to read type byte from record");
        }
        // fgetc has moved one byte on, so the record starts one back: 536 for the first, 1696 for
        // the second.
        const std::int64_t position = static_cast<std::int64_t>(::ftello(file)) - 1;
        if (type != kFolderRecord) {
            if (os::seekFile(file, position + static_cast<std::int64_t>(kRecordSize), SEEK_SET) != 0)
                throw OneDriveDatFileError("Unexpected EOF or error skipping to next record");
            continue;
        }
        Record record;
        if (os::seekFile(file, position, SEEK_SET) != 0 || !readRecord(file, record))
            throw OneDriveDatFileError("Unexpected EOF or error reading folder record");
        // The key is the id's raw bytes, so lookups are case-sensitive. If an id occurs twice, the
        // later record wins.
        index_[std::string(reinterpret_cast<const char*>(record.data() + kIdOffset), kIdLength)] = position;
    }
}

std::unique_ptr<OneDriveFolderRecord> OneDriveDatFile::findFolder(std::string_view id) const {
    const auto found = index_.find(std::string(id));
    if (found == index_.end())
        return nullptr;
    return std::make_unique<OneDriveFolderRecord>(readFolderRecord(found->second));
}

std::unique_ptr<OneDriveFolderRecord> OneDriveDatFile::findFolder(std::u16string_view id) const {
    std::string bytes;
    // Ids are ASCII hex digits, for which the low byte is the whole character.
    for (const char16_t unit : id)
        bytes += static_cast<char>(unit & 0xFF);
    return findFolder(std::string_view(bytes));
}

OneDriveFolderRecord OneDriveDatFile::readFolderRecord(std::int64_t offset) const {
    std::FILE* file = file_.get();
    if (os::seekFile(file, offset, SEEK_SET) != 0)
        throw OneDriveDatFileError("Unexpected EOF or error seeking to folder record");
    Record record;
    if (!readRecord(file, record))
        throw OneDriveDatFileError("Unexpected EOF or error reading folder record");
    // The type is checked again because the file is read anew at a position remembered from
    // indexing.
    if (record[0] != kFolderRecord)
        throw OneDriveDatFileError("Found unexpected record type");
    return OneDriveFolderRecord{hexId(record, kIdOffset), hexId(record, kParentIdOffset), folderName(record)};
}
