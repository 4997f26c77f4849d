/*
 * Keeps an editable list of a zip archive's entries beside the zip library's handle and hands the
 * edits to the library only when the archive is written. open builds one EntryRecord for each
 * entry; deleting, renaming, re-timing and appending then change that list alone, while
 * sourceIndex ties a record to its place in the opened file. writeAndClose compares the list with
 * what was opened and replays the differences in a fixed order: deletions, renames, then times and
 * added files. inflate reads through the same handle or, for an appended entry, straight from the
 * file on disk.
 */
#include "platform/zipkit/Archive.h"

#include <cerrno>
#include <ctime>
#include <unordered_set>
#include <vector>

#include <zip.h>

#include "platform/os/Files.h"
#include "platform/zipkit/EntryNames.h"
#include "platform/zipkit/LocalHeaders.h"

namespace zipkit {

namespace {

// One entry of the edited list. With a sourceIndex it stands for an entry of the opened archive,
// without one for a file on disk named by filePath. name and key must change together, because
// findEntry compares key alone.
struct EntryRecord {
    std::optional<zip_uint64_t> sourceIndex; // index in the opened archive; none when appended
    // Compared with name at writing to find the renames, so an entry renamed and then given its
    // old name back is left alone.
    std::u16string originalName;             // as decoded on opening
    std::u16string name;
    std::u16string key;      // comparableName(name), kept for look-ups
    std::u16string filePath; // appended entries only
    bool folder = false;
    // Holds -1 when the library states no method; inflate then refuses the entry, since it takes
    // stored and deflated data only.
    int method = ZIP_CM_DEFLATE;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
    // Marks a time given through setLastModified, which writeAndClose must store; an appended
    // entry's mtime is stored with or without it.
    bool timeSet = false;
    std::uint16_t encryption = ZIP_EM_NONE;
};

// The cast matters where char is signed: byte 0x82 would otherwise compare as a negative number
// and pass for ASCII.
bool hasHighByte(const char* s) {
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80)
            return true;
    return false;
}

// Gives every byte the code unit of the same value, 0xE9 becoming U+00E9. It cannot fail, so open
// uses it as the last resort for a name the code page cannot decode.
std::u16string widenBytes(std::string_view raw) {
    std::u16string out;
    for (unsigned char c : raw)
        out.push_back(c);
    return out;
}

// An entry's name as it is stored: UTF-8, flagged as such; a name taken from a file name whose
// bytes are not UTF-8 keeps those bytes, without the flag, since no encoding can be claimed for
// them. Nothing for a name that cannot be stored.
struct StoredName {
    std::string bytes;
    zip_flags_t encoding;
};
std::optional<StoredName> storedName(const std::u16string& name) {
    // An empty result counts as a failure here and below, so an entry renamed to nothing makes
    // writeAndClose fail instead of storing a nameless entry.
    if (auto utf8 = os::utf16ToUtf8(name); utf8 && !utf8->empty())
        return StoredName{std::move(*utf8), ZIP_FL_ENC_UTF_8};
    if (auto bytes = os::utf16EscapedToBytes(name); bytes && !bytes->empty())
        return StoredName{std::move(*bytes), ZIP_FL_ENC_CP437};
    return std::nullopt;
}

std::u16string libText(const char* text) { return os::utf8ToUtf16Lenient(text ? text : "(unknown error)"); }

// Only "/" separates here: "/data/a.txt" gives "a.txt", and a path without a slash is returned
// whole.
std::u16string fileNamePart(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u'/');
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

constexpr std::size_t kReadPiece = 64 * 1024;

} // namespace

// The open archive. za is null exactly when nothing is open, and each sourceIndex in entries is
// below originalCount, which writeAndClose relies on when it indexes its table of survivors.
struct Archive::Impl {
    zip_t* za = nullptr;
    std::u16string path;
    std::vector<EntryRecord> entries;
    zip_uint64_t originalCount = 0;

    ~Impl() { discard(); }
    // Drops the handle without writing, so the file stays as it is. It may be called again at
    // once, since za is null afterwards; path is left in place.
    void discard() {
        if (za)
            zip_discard(za);
        za = nullptr;
        entries.clear();
        originalCount = 0;
    }
};

SystemTime localSystemTime(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // A time the C library cannot express gives a SystemTime with all fields zero. Below, tm
    // counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 become year 2024 and
    // month 1.
    if (!localtime_r(&t, &tm))
        return {};
    SystemTime st;
    st.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    st.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    st.dayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
    st.day = static_cast<std::uint16_t>(tm.tm_mday);
    st.hour = static_cast<std::uint16_t>(tm.tm_hour);
    st.minute = static_cast<std::uint16_t>(tm.tm_min);
    st.second = static_cast<std::uint16_t>(tm.tm_sec);
    return st;
}

std::int64_t unixSecondsFromLocal(const SystemTime& time) {
    std::tm tm{};
    tm.tm_year = time.year - 1900;
    tm.tm_mon = time.month - 1;
    tm.tm_mday = time.day;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    tm.tm_sec = time.second;
    // A negative value lets mktime work out whether daylight saving time applied at that moment; 0
    // would shift summer times by the saving. dayOfWeek and milliseconds are not read.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

Archive::Archive() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type.
Archive::~Archive() = default;

bool Archive::isOpen() const { return impl_->za != nullptr; }

void Archive::close() { impl_->discard(); }

bool Archive::open(std::u16string_view path) {
    impl_->discard();
    lastError_.clear();
    const std::string native = os::nativePath(path);
    if (native.empty()) {
        lastError_ = u"The archive path cannot be converted";
        return false;
    }
    int err = 0;
    zip_t* za = zip_open(native.c_str(), 0, &err);
    if (!za) {
        // No handle exists after a failed zip_open, so the text has to be made from the bare error
        // code.
        zip_error_t error;
        zip_error_init_with_code(&error, err);
        lastError_ = libText(zip_error_strerror(&error));
        zip_error_fini(&error);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > kMaxEntries) {
        zip_discard(za);
        lastError_ = u"Too many entries in the archive";
        return false;
    }
    // Filled apart from impl_, so that a failure half-way leaves the object closed and empty
    // instead of holding part of a list.
    std::vector<EntryRecord> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        const char* raw = zip_get_name(za, i, ZIP_FL_ENC_RAW);
        const char* strict = zip_get_name(za, i, ZIP_FL_ENC_STRICT);
        if (!raw || !strict || zip_stat_index(za, i, ZIP_FL_ENC_RAW, &st) != 0) {
            // The text belongs to the handle, so it must be copied before zip_discard frees it.
            lastError_ = libText(zip_strerror(za));
            zip_discard(za);
            return false;
        }
        EntryRecord e;
        e.sourceIndex = i;
        // The library converts a name from CP437 in strict mode unless it carries the UTF-8
        // flag; a name it hands back unconverted is therefore flagged (or plain ASCII).
        const std::string_view rawName(raw);
        // Byte 0x82 without the flag comes back from the strict call as the two UTF-8 bytes of
        // "é"; the texts differ and the name goes to the code page branch. The same two bytes
        // stored with the flag come back unchanged and are decoded as UTF-8.
        if (!hasHighByte(raw) || rawName == strict) {
            auto wide = os::utf8ToUtf16(rawName);
            e.name = wide ? *wide : os::utf8ToUtf16Lenient(rawName);
        } else {
            auto wide = os::fromCodePage(rawName, oemCodePage_);
            e.name = wide ? *wide : widenBytes(rawName);
        }
        e.originalName = e.name;
        e.key = comparableName(e.name);
        e.folder = !rawName.empty() && (rawName.back() == '/' || rawName.back() == '\\');
        e.method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : -1;
        // A size the library does not state is taken as 0, and inflate then fails at the first
        // byte the entry yields.
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.mtime = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
        e.encryption = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) ? st.encryption_method : ZIP_EM_NONE;
        entries.push_back(std::move(e));
    }
    impl_->za = za;
    impl_->path = std::u16string(path);
    impl_->entries = std::move(entries);
    impl_->originalCount = static_cast<zip_uint64_t>(count);
    return true;
}

bool Archive::verifyLocalHeaders() {
    lastError_.clear();
    // The check reports entries by their place in the directory, which is their place in the list
    // only before any change; a different count shows that entries were deleted or appended.
    if (!isOpen() || impl_->entries.size() != impl_->originalCount) {
        lastError_ = u"The archive is not open as it was read";
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(os::openFile(impl_->path, "rb"), &std::fclose);
    if (!file) {
        lastError_ = os::errnoText(errno);
        return false;
    }
    LocalHeaderProblem problem;
    if (checkLocalHeaders(file.get(), impl_->entries.size(), problem))
        return true;
    lastError_ = problem.reason;
    // entryIndex means something only when the directory itself could be read, so the name is
    // added in that case alone.
    if (!problem.directoryUnreadable && problem.entryIndex < impl_->entries.size())
        lastError_ += u": " + impl_->entries[problem.entryIndex].name;
    return false;
}

std::size_t Archive::entryCount() const { return impl_->entries.size(); }

std::uint64_t Archive::totalUncompressedSize() const {
    std::uint64_t total = 0;
    for (const auto& e : impl_->entries)
        if (!e.folder)
            total += e.size;
    return total;
}

// insert reports false when the set already holds the name. The later entry's own spelling is
// returned: for "A.txt" and "a.txt" with ignoreCase that is "a.txt".
std::u16string Archive::firstDuplicateName(bool ignoreCase) const {
    std::unordered_set<std::u16string> seen;
    for (const auto& e : impl_->entries)
        if (!seen.insert(ignoreCase ? e.key : e.name).second)
            return e.name;
    return {};
}

std::optional<std::size_t> Archive::findEntry(std::u16string_view name) const {
    const std::u16string wanted = comparableName(name);
    // With duplicate names the first entry in the list wins.
    for (std::size_t i = 0; i < impl_->entries.size(); ++i)
        if (impl_->entries[i].key == wanted)
            return i;
    return std::nullopt;
}

std::optional<std::size_t> Archive::findEntryExact(std::u16string_view name) const {
    // Does what comparableName does to slashes but leaves the letters alone: "\Dir\A.txt" becomes
    // "Dir/A.txt" and does not equal "dir/a.txt". The kept key is already folded, so each stored
    // name is converted anew.
    auto plain = [](std::u16string_view n) {
        std::size_t start = 0;
        while (start < n.size() && (n[start] == u'/' || n[start] == u'\\'))
            ++start;
        std::u16string out(n.substr(start));
        for (auto& c : out)
            if (c == u'\\')
                c = u'/';
        return out;
    };
    const std::u16string wanted = plain(name);
    for (std::size_t i = 0; i < impl_->entries.size(); ++i)
        if (plain(impl_->entries[i].name) == wanted)
            return i;
    return std::nullopt;
}

std::optional<std::size_t> Archive::firstMatchingEntry(std::u16string_view pattern) const {
    for (std::size_t i = 0; i < impl_->entries.size(); ++i)
        if (matchesPattern(impl_->entries[i].name, pattern))
            return i;
    return std::nullopt;
}

bool Archive::deleteEntry(std::size_t index) {
    if (!isOpen() || index >= impl_->entries.size())
        return false;
    // Only the record goes; the library learns of it in writeAndClose. The later records move down
    // but keep their sourceIndex, which is why reading them still finds the right data.
    impl_->entries.erase(impl_->entries.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool Archive::appendFile(std::u16string_view path) {
    lastError_.clear();
    if (!isOpen()) {
        lastError_ = u"The archive is not open";
        return false;
    }
    os::FileInfo info;
    if (os::Win32Error e = os::fileInfo(path, info)) {
        lastError_ = os::systemMessage(e).value_or(u"The file cannot be read");
        return false;
    }
    if (info.isDirectory || impl_->entries.size() >= kMaxEntries) {
        lastError_ = info.isDirectory ? u"Folders are not appended" : u"Too many entries in the archive";
        return false;
    }
    EntryRecord e;
    e.name = fileNamePart(path);
    e.originalName = e.name;
    e.key = comparableName(e.name);
    e.filePath = std::u16string(path);
    // Size and time are those of this moment. The content is read later, so inflate counts the
    // bytes again instead of relying on this size.
    e.size = static_cast<std::uint64_t>(info.size);
    e.mtime = info.modifiedNs / 1000000000;
    impl_->entries.push_back(std::move(e));
    return true;
}

std::u16string Archive::entryName(std::size_t index) const { return impl_->entries.at(index).name; }
// originalName stays as it was, which is how writeAndClose sees the rename. Whether the name can
// be stored is found out only there. An index out of range throws, here and in the other accessors
// that use at().
void Archive::setEntryName(std::size_t index, std::u16string_view name) {
    auto& e = impl_->entries.at(index);
    e.name = std::u16string(name);
    e.key = comparableName(e.name);
}
bool Archive::isFolder(std::size_t index) const { return impl_->entries.at(index).folder; }
int Archive::compressionMethod(std::size_t index) const { return impl_->entries.at(index).method; }
std::uint64_t Archive::uncompressedSize(std::size_t index) const { return impl_->entries.at(index).size; }
SystemTime Archive::lastModified(std::size_t index) const { return localSystemTime(impl_->entries.at(index).mtime); }

void Archive::setLastModified(std::size_t index, const SystemTime& time) {
    auto& e = impl_->entries.at(index);
    e.mtime = unixSecondsFromLocal(time);
    e.timeSet = true;
}

// A single entry with anything but the traditional method decides the answer at once; Traditional
// is returned only after all entries have been looked at.
Encryption Archive::encryption() const {
    Encryption result = Encryption::None;
    for (const auto& e : impl_->entries) {
        if (e.encryption == ZIP_EM_NONE)
            continue;
        if (e.encryption != ZIP_EM_TRAD_PKWARE)
            return Encryption::Strong;
        result = Encryption::Traditional;
    }
    return result;
}

bool Archive::inflate(std::size_t index, const std::function<bool(const char*, std::size_t)>& sink) {
    lastError_.clear();
    if (!isOpen() || index >= impl_->entries.size()) {
        lastError_ = u"No such entry";
        return false;
    }
    const EntryRecord& e = impl_->entries[index];
    // Refuses by stated size before anything is read. For an archive entry this also caps the real
    // output, because the loop further down never lets total pass e.size.
    if (e.size > maxEntrySize_) {
        lastError_ = u"The entry is larger than the size limit";
        return false;
    }
    std::vector<char> buffer(kReadPiece);
    std::uint64_t total = 0;
    if (!e.sourceIndex) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(os::openFile(e.filePath, "rb"), &std::fclose);
        std::FILE* f = file.get();
        if (!f) {
            lastError_ = os::errnoText(errno);
            return false;
        }
        bool ok = true;
        for (;;) {
            const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
            total += n;
            // Tested before the sink gets the piece, so a file that has grown since it was
            // appended cannot deliver more than the cap.
            if (total > maxEntrySize_) {
                lastError_ = u"The entry is larger than the size limit";
                ok = false;
                break;
            }
            if (n > 0 && !sink(buffer.data(), n)) {
                ok = false;
                break;
            }
            // fread returns a short count only at the end of the file or on an error, and ferror
            // tells the two apart. A file whose length is an exact multiple of the buffer takes
            // one more read, which returns 0.
            if (n < buffer.size()) {
                if (std::ferror(f)) {
                    lastError_ = u"The file cannot be read";
                    ok = false;
                }
                break;
            }
        }
        return ok;
    }
    if (e.encryption != ZIP_EM_NONE) {
        lastError_ = u"The entry is encrypted";
        return false;
    }
    if (e.method != ZIP_CM_STORE && e.method != ZIP_CM_DEFLATE) {
        lastError_ = u"The entry's compression method is not supported";
        return false;
    }
    // The sink may throw; the library's file is closed either way.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> holder(zip_fopen_index(impl_->za, *e.sourceIndex, 0), &zip_fclose);
    zip_file_t* file = holder.get();
    if (!file) {
        lastError_ = libText(zip_strerror(impl_->za));
        return false;
    }
    bool ok = true;
    for (;;) {
        // Reading goes on until 0 even when the stated size has been reached: surplus data shows
        // up only then, and the library reports a wrong checksum at the end of the data as a
        // negative result.
        const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
        if (n < 0) {
            lastError_ = libText(zip_file_strerror(file));
            ok = false;
            break;
        }
        if (n == 0)
            break;
        total += static_cast<std::uint64_t>(n);
        // The stated size bounds what we accept: a bomb stops here, not at the end of the disk.
        if (total > e.size) {
            lastError_ = u"The entry holds more data than its stated size";
            ok = false;
            break;
        }
        if (!sink(buffer.data(), static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    holder.reset();
    if (ok && total != e.size) {
        lastError_ = u"The entry holds less data than its stated size";
        ok = false;
    }
    return ok;
}

// The sink never stops the transfer. After a failure bytes holds the pieces that came before it,
// so the result must be checked before the content is used.
bool Archive::inflate(std::size_t index, std::string& bytes) {
    bytes.clear();
    return inflate(index, [&bytes](const char* data, std::size_t n) {
        bytes.append(data, n);
        return true;
    });
}

bool Archive::writeAndClose() {
    lastError_.clear();
    Impl& im = *impl_;
    if (!im.za) {
        lastError_ = u"The archive is not open";
        return false;
    }
    if (im.entries.empty()) {
        // The library removes an archive left without entries; the kit writes an empty one.
        static const char emptyArchive[22] = {'P', 'K', 5, 6};
        if (os::Win32Error e = os::writeFileAtomically(im.path, std::string_view(emptyArchive, sizeof emptyArchive))) {
            lastError_ = os::systemMessage(e).value_or(u"The archive cannot be written");
            return false;
        }
        im.discard();
        return true;
    }

    auto fail = [&](const char* text) {
        // Copied first, because text usually points into the handle that is about to be discarded.
        lastError_ = libText(text);
        // Changes applied to the library's handle cannot be taken back one by one: reopen it.
        // The file is untouched, so the source indexes of the model stay valid.
        zip_discard(im.za);
        int err = 0;
        im.za = zip_open(os::nativePath(im.path).c_str(), 0, &err);
        // If the file no longer opens, the object ends up closed and the list goes with it;
        // otherwise the list is kept for another attempt.
        if (!im.za)
            im.entries.clear();
        return false;
    };

    bool changed = false;
    std::vector<bool> survives(im.originalCount, false);
    for (const auto& e : im.entries)
        if (e.sourceIndex)
            survives[*e.sourceIndex] = true;
    // With three entries opened and the second deleted, the list holds source indexes 0 and 2, so
    // only index 1 is deleted here. The library does not renumber before zip_close, so the other
    // indexes still fit. Deleting comes before renaming so that another entry can take a deleted
    // one's name.
    for (zip_uint64_t i = 0; i < im.originalCount; ++i) {
        if (!survives[i]) {
            if (zip_delete(im.za, i) != 0)
                return fail(zip_strerror(im.za));
            changed = true;
        }
    }
    // Renames in two steps, so that swapped or shifted names never meet an existing name.
    std::size_t placeholder = 0;
    // To swap "a" and "b", the first pass makes them trm-rename-0 and trm-rename-1 and the second
    // gives them "b" and "a". A direct rename of "a" to "b" would be refused, as that name is
    // still taken.
    for (const auto& e : im.entries) {
        if (!e.sourceIndex || e.name == e.originalName)
            continue;
        std::string temp;
        // Counts on past any placeholder name the archive already holds.
        do {
            temp = "trm-rename-" + std::to_string(placeholder++) + (e.folder ? "/" : "");
        } while (zip_name_locate(im.za, temp.c_str(), ZIP_FL_ENC_RAW) >= 0);
        if (zip_file_rename(im.za, *e.sourceIndex, temp.c_str(), ZIP_FL_ENC_UTF_8) != 0)
            return fail(zip_strerror(im.za));
    }
    for (const auto& e : im.entries) {
        if (!e.sourceIndex || e.name == e.originalName)
            continue;
        const auto stored = storedName(e.name);
        if (!stored)
            return fail("An entry name cannot be stored");
        if (zip_file_rename(im.za, *e.sourceIndex, stored->bytes.c_str(), stored->encoding) != 0)
            return fail(zip_strerror(im.za));
        changed = true;
    }
    for (const auto& e : im.entries) {
        if (e.sourceIndex) {
            if (e.timeSet) {
                if (zip_file_set_mtime(im.za, *e.sourceIndex, static_cast<time_t>(e.mtime), 0) != 0)
                    return fail(zip_strerror(im.za));
                changed = true;
            }
            continue;
        }
        const auto stored = storedName(e.name);
        const std::string native = os::nativePath(e.filePath);
        if (!stored || native.empty())
            return fail("An entry name or file path cannot be stored");
        zip_source_t* source = zip_source_file(im.za, native.c_str(), 0, -1);
        if (!source)
            return fail(zip_strerror(im.za));
        const zip_int64_t added = zip_file_add(im.za, stored->bytes.c_str(), source, stored->encoding);
        if (added < 0) {
            // The archive owns the source only once zip_file_add has succeeded. It must be freed
            // here on failure, and must not be freed when a later step fails.
            zip_source_free(source);
            return fail(zip_strerror(im.za));
        }
        if (zip_file_set_mtime(im.za, static_cast<zip_uint64_t>(added), static_cast<time_t>(e.mtime), 0) != 0)
            return fail(zip_strerror(im.za));
        changed = true;
    }
    if (!changed) {
        // The library writes nothing for an unchanged archive, but the kit always writes it whole
        // (the rewrite also drops data descriptors). Setting an entry's own time forces that.
        const auto& first = im.entries.front();
        // An append would have set changed, so the first entry has a sourceIndex here, and the
        // list cannot be empty because that case returned earlier.
        if (zip_file_set_mtime(im.za, *first.sourceIndex, static_cast<time_t>(first.mtime), 0) != 0)
            return fail(zip_strerror(im.za));
    }
    if (zip_close(im.za) != 0)
        return fail(zip_strerror(im.za));
    // A successful zip_close has freed the handle, so the pointer is cleared before discard could
    // free it again. After a failed one the handle is still valid, and fail discards it.
    im.za = nullptr;
    im.discard();
    return true;
}

} // namespace zipkit
