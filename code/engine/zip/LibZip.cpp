#include "engine/zip/LibZip.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include <zip.h>

#include "engine/streams/FileStreams.h"
#include "engine/streams/TempFile.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "utils/TextConversion.h"

namespace {

ErrorDetail* emptyDetail() { return new StringErrorDetail(u""); }

// Entries past 4 GiB do not fit the engine's 32-bit streams; they stay untouched in the archive.
constexpr std::uint64_t kMaxEntrySize = 0xFFFFFFFFu;
constexpr std::size_t kMaxBuffer = 1048576;

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return 0;
}

// Extra fields that hold an entry's times besides its DOS time: extended timestamp ("UT"),
// NTFS times, the PKWARE Unix field and the old Info-ZIP Unix field ("UX"). Readers prefer them
// to the DOS time, so an entry whose content is new must not keep the old ones.
constexpr zip_uint16_t kTimeExtraFields[] = {0x5455, 0x000A, 0x000D, 0x5855};

// Unix mode of an entry added under a new name: a regular file others may read.
constexpr zip_uint32_t kNewEntryAttributes = (0100644u << 16);

// The content of an entry, read from a file when libzip writes the archive. Unlike libzip's own
// file source it reports no file attributes: an entry it replaces keeps its own, and the 0600 of
// a private temporary file never reaches an archive that others extract.
class FileSource {
public:
    explicit FileSource(std::u16string path) : path_(std::move(path)) { zip_error_init(&error_); }
    ~FileSource() {
        if (file_)
            std::fclose(file_);
        zip_error_fini(&error_);
    }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        return static_cast<FileSource*>(state)->run(data, length, command);
    }

private:
    zip_int64_t fail(int code) {
        zip_error_set(&error_, code, errno);
        return -1;
    }

    zip_int64_t run(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            file_ = os::openFile(path_, "rb");
            return file_ ? 0 : fail(ZIP_ER_OPEN);
        case ZIP_SOURCE_READ: {
            const std::size_t n = std::fread(data, 1, static_cast<std::size_t>(length), file_);
            return n < length && std::ferror(file_) ? fail(ZIP_ER_READ) : static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
            std::fclose(file_);
            file_ = nullptr;
            return 0;
        case ZIP_SOURCE_STAT: {
            os::FileInfo info;
            if (length < sizeof(zip_stat_t) || os::fileInfo(path_, info) != os::ERROR_SUCCESS_)
                return fail(ZIP_ER_READ);
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = static_cast<zip_uint64_t>(info.size);
            st->mtime = static_cast<time_t>(info.modifiedNs / 1000000000);
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, length);
        case ZIP_SOURCE_FREE:
            delete this;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return fail(ZIP_ER_OPNOTSUPP);
        }
    }

    std::u16string path_;
    std::FILE* file_ = nullptr;
    zip_error_t error_;
};

bool setLastWriteTime(const std::u16string& path, std::int64_t seconds) {
    os::FileInfo info;
    if (os::fileInfo(path, info) != os::ERROR_SUCCESS_)
        return false;
    return os::setFileTimes(path, seconds * 1000000000LL, info.accessedNs) == os::ERROR_SUCCESS_;
}

} // namespace

std::u16string LibZip::escapeName(std::string_view raw) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string out;
    for (unsigned char b : raw) {
        if (b >= 0x20 && b <= 0x7E && b != '?') {
            out.push_back(b);
        } else {
            out.push_back(u'?');
            out.push_back(digits[b >> 4]);
            out.push_back(digits[b & 15]);
        }
    }
    return out;
}

std::string LibZip::unescapeName(std::u16string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == u'?') {
            // A "?" without two characters after it is taken as itself.
            if (i + 2 >= name.size()) {
                out.push_back('?');
                continue;
            }
            out.push_back(static_cast<char>(hexValue(name[i + 1]) * 16 + hexValue(name[i + 2])));
            i += 2;
        } else {
            out.push_back(static_cast<char>(name[i] & 0xFF));
        }
    }
    return out;
}

LibZip::LibZip(const std::u16string& path) : path_(path) {}

LibZip::~LibZip() {
    if (handle_)
        zip_discard(handle_);
}

void LibZip::openFile(const std::u16string& path) {
    path_ = path;
    open();
}

void LibZip::open() {
    if (handle_)
        return;
    const std::string native = qvutils::toAnsiPath(path_);
    int error = ZIP_ER_NOENT;
    if (!native.empty()) {
        handle_ = zip_open(native.c_str(), ZIP_CHECKCONS, &error);
        // libzip 1.7's consistency check refuses some packages that every other reader, and its
        // own reading, accept. Entry data is still checked against its CRC and size on extraction,
        // so only that verdict is given a second chance; an archive libzip cannot read stays refused.
        if (!handle_ && error == ZIP_ER_INCONS)
            handle_ = zip_open(native.c_str(), 0, &error);
    }
    if (!handle_) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const std::u16string text = os::utf8ToUtf16Lenient(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        throw ZipFileNotFoundException(reasonAndName(text, path_));
    }
    addedIndexes_.clear();
    indexNames();
}

std::int64_t LibZip::locate(const std::u16string& name) const {
    if (!handle_)
        return -1;
    const auto it = rawNames_.find(unescapeName(name));
    return it == rawNames_.end() ? -1 : static_cast<std::int64_t>(it->second);
}

void LibZip::indexNames() {
    rawNames_.clear();
    const zip_int64_t count = handle_ ? zip_get_num_entries(handle_, 0) : 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        // Deleted entries have no name any more.
        if (const char* stored = zip_get_name(handle_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW))
            rawNames_.emplace(stored, static_cast<std::uint64_t>(i));
    }
}

bool LibZip::exists(const std::u16string& name) { return locate(name) != -1; }

namespace {

bool statEntry(zip_t* handle, std::int64_t index, zip_stat_t& st) {
    zip_stat_init(&st);
    return index >= 0 && zip_stat_index(handle, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW, &st) == 0;
}

using EntryFile = std::unique_ptr<zip_file_t, int (*)(zip_file_t*)>;

// Opens an entry for reading after the checks every read of one makes; throws as extractEntry.
EntryFile openEntry(zip_t* handle, std::int64_t index, const std::u16string& name, zip_stat_t& st) {
    if (!statEntry(handle, index, st))
        throw EntryInZipNotFoundException(new StringErrorDetail(name));
    if (st.comp_method != ZIP_CM_DEFLATE && st.comp_method != ZIP_CM_STORE)
        throw ZipExtractException(reasonAndName(u"The entry's compression method is not supported", name));
    if (st.size > kMaxEntrySize)
        throw ZipExtractException(reasonAndName(u"The entry is larger than the size limit", name));
    EntryFile file(zip_fopen_index(handle, st.index, 0), &zip_fclose);
    if (!file)
        throw ZipExtractException(reasonAndName(os::utf8ToUtf16Lenient(zip_strerror(handle)), name));
    return file;
}

// Reads up to count bytes; throws on damaged data. More data than the directory states is a damaged
// entry (or a bomb) and stops the read.
std::size_t readEntryData(zip_file_t* file, const zip_stat_t& st, std::uint64_t done, char* buffer,
                          std::size_t count, const std::u16string& name) {
    const zip_int64_t n = zip_fread(file, buffer, count);
    if (n < 0)
        throw ZipExtractException(reasonAndName(os::utf8ToUtf16Lenient(zip_file_strerror(file)), name));
    if (done + static_cast<std::uint64_t>(n) > st.size)
        throw ZipExtractException(reasonAndName(u"The entry holds more data than its stated size", name));
    return static_cast<std::size_t>(n);
}

} // namespace

int LibZip::getEntryCount() { return handle_ ? static_cast<int>(zip_get_num_entries(handle_, 0)) : 0; }

void LibZip::extractEntry(const std::u16string& name, TempFile& target) {
    zip_stat_t st;
    const EntryFile file = openEntry(handle_, locate(name), name, st);
    TempFileOutputStream out(target);
    std::vector<char> buffer(std::max<std::size_t>(4096, static_cast<std::size_t>(std::min<std::uint64_t>(st.size, kMaxBuffer))));
    std::uint64_t total = 0;
    for (;;) {
        const std::size_t n = readEntryData(file.get(), st, total, buffer.data(), buffer.size(), name);
        if (n == 0)
            break;
        total += n;
        out.write(buffer.data(), static_cast<std::uint32_t>(n));
    }
}

bool LibZip::entrySize(const std::u16string& name, std::uint64_t& size) {
    zip_stat_t st;
    if (!statEntry(handle_, locate(name), st) || (st.valid & ZIP_STAT_SIZE) == 0)
        return false;
    size = st.size;
    return true;
}

std::size_t LibZip::readEntryStart(const std::u16string& name, unsigned char* buffer, std::size_t count) {
    zip_stat_t st;
    const EntryFile file = openEntry(handle_, locate(name), name, st);
    std::size_t total = 0;
    while (total < count) {
        const std::size_t n =
            readEntryData(file.get(), st, total, reinterpret_cast<char*>(buffer) + total, count - total, name);
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

void LibZip::deleteEntry(const std::u16string& name) {
    zip_stat_t st;
    if (!statEntry(handle_, locate(name), st))
        return;
    if (zip_delete(handle_, st.index) != 0)
        throw EntryInZipNotDeletedException(emptyDetail());
    indexNames();
}

void LibZip::addEntry(const std::u16string& sourcePath, const std::u16string& name) {
    if (!handle_ || qvutils::toAnsiPath(sourcePath).empty() || !os::exists(sourcePath))
        throw ZipWriteException();
    auto* state = new FileSource(sourcePath);
    zip_source_t* source = zip_source_function(handle_, &FileSource::callback, state);
    if (!source) {
        delete state;
        throw ZipWriteException();
    }
    // An entry of that name is replaced (found by its raw bytes; see locate); it keeps its
    // attributes. A new entry is a plain readable file.
    zip_int64_t index = locate(name);
    const bool replacing = index >= 0;
    if (replacing) {
        if (zip_file_replace(handle_, static_cast<zip_uint64_t>(index), source, 0) != 0)
            index = -1;
    } else {
        index = zip_file_add(handle_, unescapeName(name).c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_RAW);
    }
    if (index == -1) {
        const std::u16string text = escapeName(zip_strerror(handle_));
        zip_source_free(source);
        throw ZipWriteException(new StringErrorDetail(text));
    }
    if (replacing) {
        replacedIndexes_.insert(static_cast<zip_uint64_t>(index));
    } else if (zip_file_set_external_attributes(handle_, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                kNewEntryAttributes) != 0) {
        throw ZipWriteException(new StringErrorDetail(escapeName(zip_strerror(handle_))));
    }
    addedIndexes_[sourcePath] = static_cast<std::uint64_t>(index);
    rawNames_.emplace(unescapeName(name), static_cast<std::uint64_t>(index));
}

void LibZip::replaceEntry(const std::u16string& sourcePath, const std::u16string& name) {
    zip_stat_t st;
    if (!statEntry(handle_, locate(name), st))
        throw EntryInZipNotFoundException(new StringErrorDetail(name));
    keptTimes_[sourcePath] = static_cast<std::int64_t>(st.mtime);
    addEntry(sourcePath, name);
}

void LibZip::listEntries(std::vector<std::u16string>& names) {
    names.clear();
    const int count = getEntryCount();
    for (int i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(handle_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 || !st.name)
            continue;
        std::u16string name = escapeName(st.name);
        if (st.crc == 0 && st.size == 0 && !name.empty() && name.back() == u'/')
            continue;
        names.push_back(std::move(name));
    }
}

void LibZip::commit(bool keepTimes) {
    if (!handle_)
        return;
    if (keepTimes) {
        for (const auto& [source, seconds] : keptTimes_) {
            if (!setLastWriteTime(source, seconds))
                throw ZipWriteException(new StringErrorDetail(source));
            // libzip takes a source file's time when the source is made, not when it is read;
            // give the entry the kept time directly.
            if (auto it = addedIndexes_.find(source); it != addedIndexes_.end())
                zip_file_set_mtime(handle_, it->second, static_cast<time_t>(seconds), 0);
        }
    } else {
        // The entries take the time of their new content; the old entry's time fields would
        // still show the old one.
        for (const zip_uint64_t index : replacedIndexes_)
            for (const zip_uint16_t id : kTimeExtraFields)
                if (zip_file_extra_field_delete_by_id(handle_, index, id, ZIP_EXTRA_FIELD_ALL,
                                                      ZIP_FL_LOCAL | ZIP_FL_CENTRAL) != 0)
                    throw ZipWriteException(new StringErrorDetail(escapeName(zip_strerror(handle_))));
    }
    addedIndexes_.clear();
    replacedIndexes_.clear();
    rawNames_.clear();
    if (zip_close(handle_) != 0) {
        const std::u16string text = escapeName(zip_strerror(handle_));
        zip_discard(handle_);
        handle_ = nullptr;
        throw ZipWriteException(new StringErrorDetail(text));
    }
    handle_ = nullptr;
}
