/*
 * Reads and edits a zip archive through zip_, with pending_ holding uncompressed copies by entry
 * name in front of it. Extraction and existence checks consult both, while the count and the
 * listing see only the archive. Renames and deletions of archive entries go to the archive object
 * at once, additions reach it in commit, whose final write also closes it. So open has to run
 * before commit and again before further work on the archive, while the records in pending_
 * outlive that cycle.
 */
#include "engine/zip/ChilkatZip.h"

#include <cstdint>

#include "engine/streams/FileStreams.h"
#include "engine/streams/StreamDecorators.h"
#include "engine/streams/TempFile.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"

namespace {

ErrorDetail* emptyDetail() { return new StringErrorDetail(u""); }

// The record time of a new entry: 1980-01-01 00:00:00.000, a Tuesday.
constexpr zipkit::SystemTime kNewEntryTime{1980, 1, 2, 1, 0, 0, 0, 0};

bool isXmlLike(const std::u16string& name) {
    // The extension runs from the last dot and only ASCII capitals are folded: "a/B.XML" gives
    // ".xml" and matches, "a.xml/b" gives ".xml/b" and does not.
    const std::size_t dot = name.find_last_of(u'.');
    if (dot == std::u16string::npos)
        return false;
    std::u16string ext = name.substr(dot);
    for (auto& c : ext)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 0x20);
    return ext == u".xml" || ext == u".vml" || ext == u".rels";
}

// Closed before it counts as copied: buffered bytes a full disk refuses are a failure, not a
// shorter file.
void copyFileContent(TempFile& from, TempFile& to) {
    TempFileInputStream in(from);
    TempFileOutputStream out(to);
    copyStream(in, out);
    out.close();
}

} // namespace

ChilkatZip::ChilkatZip(const std::u16string& path) : zip_(std::make_unique<zipkit::Archive>()), path_(path) {}

ChilkatZip::~ChilkatZip() {
    pending_.clear();
    zip_->close();
}

void ChilkatZip::openFile(const std::u16string& path) {
    path_ = path;
    open();
}

void ChilkatZip::open() {
    if (open_)
        return;
    // Zeroed first, so bytes that a file shorter than four does not supply fail the comparison
    // below.
    std::uint8_t signature[4] = {0, 0, 0, 0};
    {
        FileInputStream in(path_);
        in.read(signature, 4);
        in.close();
    }
    // Spanned archives, self-extracting programs and empty archives begin otherwise.
    if (signature[0] != 0x50 || signature[1] != 0x4B || signature[2] != 0x03 || signature[3] != 0x04)
        throw ZipFileNotFoundException(reasonAndName(u"The file does not begin with a zip entry", path_));
    zip_->setOemCodePage(os::CodePage::Arabic1256);
    if (!zip_->open(path_))
        throw ZipFileNotFoundException(reasonAndName(zip_->lastError(), path_));
    // checked_ keeps a reopening after commit from charging the same package to the budget twice.
    // It is set only once the checks pass, so a refused package is checked again on the next open.
    if (budget_ && !checked_) {
        try {
            checkSoundness();
        } catch (...) {
            // open_ is still false here, so the kit's archive is closed to match it.
            zip_->close();
            throw;
        }
        checked_ = true;
    }
    open_ = true;
}

// Needs budget_ set, which open tests first. The charge comes last, so a package refused for
// another reason takes nothing from the allowance it shares with other containers.
void ChilkatZip::checkSoundness() {
    if (const std::size_t count = zip_->entryCount(); count > kMaxPackageEntries)
        throw ZipException(limitAndName(u"The package holds " + qvutils::decimalText(count) + u" entries, more than the " +
                                            qvutils::decimalText(kMaxPackageEntries) + u" a package may hold",
                                        path_));
    // Look-ups ignore letter case, so a second entry of one name would be read in place of the
    // first, or written over it.
    if (const std::u16string twice = zip_->firstDuplicateName(true); !twice.empty())
        throw ZipException(reasonAndName(u"Two entries have the name " + twice, path_));
    // Unchanged entries are copied with a local header made from the directory record.
    if (!zip_->verifyLocalHeaders())
        throw ZipException(reasonAndName(zip_->lastError(), path_));
    budget_->charge(zip_->totalUncompressedSize(), path_);
}

// Only the archive is searched by pattern; pending_ is searched for the name exactly as given, "*"
// included.
bool ChilkatZip::lookUp(const std::u16string& name, bool countPending) const {
    const auto found = name.find(u'*') != std::u16string::npos ? zip_->firstMatchingEntry(name) : zip_->findEntry(name);
    if (found)
        return true;
    return countPending && pending_.count(name) != 0;
}

bool ChilkatZip::exists(const std::u16string& name) { return lookUp(name, true); }

int ChilkatZip::getEntryCount() { return static_cast<int>(zip_->entryCount()); }

void ChilkatZip::extractEntry(const std::u16string& name, TempFile& target) {
    // The pending record goes first, so an entry added but not committed already yields its new
    // content.
    if (auto it = pending_.find(name); it != pending_.end()) {
        copyFileContent(*it->second->file, target);
        return;
    }
    const auto index = zip_->findEntry(name);
    if (!index)
        throw EntryInZipNotFoundException(new StringErrorDetail(name));
    // In the zip format 8 is deflate and 0 is stored.
    const int method = zip_->compressionMethod(*index);
    if (method != 8 && method != 0)
        throw ZipExtractException(reasonAndName(u"The entry's compression method is not supported", name));

    // Streamed into the cached copy rather than held in memory whole.
    auto record = std::make_unique<PendingEntry>();
    record->file = std::make_unique<TempFile>(true, false);
    std::uint64_t total = 0;
    {
        TempFileOutputStream out(*record->file);
        const bool ok = zip_->inflate(*index, [&](const char* data, std::size_t n) {
            out.write(data, static_cast<std::uint32_t>(n));
            total += n;
            return true;
        });
        // The throw drops the record with its partial file before it reaches pending_, so a later
        // call inflates afresh.
        if (!ok)
            throw ZipExtractException(reasonAndName(zip_->lastError(), name));
        out.close();
    }
    // An empty "a.xml" is refused before it is cached, an empty "a.bin" is a valid entry.
    if (total == 0 && isXmlLike(name))
        throw ZeroSizeXMLException(emptyDetail());
    record->time = zip_->lastModified(*index);
    // Taken before the move, which leaves record null; the TempFile itself stays where it is on
    // the heap, so the reference holds.
    TempFile& cached = *record->file;
    pending_[name] = std::move(record);
    copyFileContent(cached, target);
}

void ChilkatZip::renameEntry(const std::u16string& oldName, const std::u16string& newName) {
    if (const auto index = zip_->findEntry(oldName)) {
        zip_->setEntryName(*index, newName);
        return;
    }
    auto it = pending_.find(oldName);
    if (it == pending_.end())
        throw EntryInZipNotFoundException(new StringErrorDetail(oldName));
    // Moved out before the erase, which would otherwise destroy the record and its temporary file.
    // A record already under newName is replaced.
    auto record = std::move(it->second);
    pending_.erase(it);
    pending_[newName] = std::move(record);
}

// Clears the name from the archive and from pending_, since extractEntry would go on serving a
// record left behind. A name found in neither is no error.
void ChilkatZip::deleteEntry(const std::u16string& name) {
    if (const auto index = zip_->findEntry(name)) {
        if (!zip_->deleteEntry(*index))
            throw EntryInZipNotDeletedException(emptyDetail());
    }
    pending_.erase(name);
}

void ChilkatZip::addEntry(const std::u16string& sourcePath, const std::u16string& name) {
    // Copied at once, so the caller may delete its source; a failed copy keeps an earlier record.
    auto record = std::make_unique<PendingEntry>();
    record->file = std::make_unique<TempFile>(true, false);
    {
        FileInputStream in(sourcePath);
        TempFileOutputStream out(*record->file);
        copyStream(in, out);
        out.close();
    }
    record->time = kNewEntryTime;
    record->added = true;
    pending_[name] = std::move(record);
}

void ChilkatZip::replaceEntry(const std::u16string& sourcePath, const std::u16string& name) {
    // The old entry has to go first: commit skips an added record whose exact name the archive
    // still holds, so the new content would never be written.
    deleteEntry(name);
    endChange();
    open();
    addEntry(sourcePath, name);
}

void ChilkatZip::listEntries(std::vector<std::u16string>& names) {
    names.clear();
    const int count = getEntryCount();
    for (int i = 0; i < count; ++i) {
        if (!zip_->isFolder(static_cast<std::size_t>(i)))
            names.push_back(zip_->entryName(static_cast<std::size_t>(i)));
    }
}

void ChilkatZip::commit(bool keepTimes) {
    if (!open_)
        return; // nothing to write into
    for (auto& [name, record] : pending_) {
        // Only added entries are written: extraction copies mirror the archive. The name must be
        // free exactly; one differing only in letter case is another entry and is written too.
        if (!record->added || zip_->findEntryExact(name))
            continue;
        // An appended entry is expected at the old count: with 12 entries n is 12, and the new one
        // has index 12. It arrives under its temporary file's name, which the check below confirms
        // before the rename, so that no other entry is renamed by mistake.
        const std::size_t n = zip_->entryCount();
        const std::u16string tempPath = record->file->getPath();
        if (!zip_->appendFile(tempPath))
            throw ZipAppendException(emptyDetail());
        if (zip_->entryCount() <= n || zip_->entryName(n) != qvutils::fileName(tempPath))
            throw EntryInZipNotFoundException(new StringErrorDetail(name));
        zip_->setEntryName(n, name);
        if (keepTimes)
            zip_->setLastModified(n, record->time);
    }
    if (!zip_->writeAndClose())
        throw ZipWriteException(emptyDetail());
    open_ = false;
    // The records stay as cached copies. Were they still marked as added, an entry renamed in the
    // archive after reopening would be appended again under its old name by the next commit.
    for (auto& entry : pending_)
        entry.second->added = false;
}

bool ChilkatZip::isPasswordProtected() { return zip_->encryption() == zipkit::Encryption::Traditional; }

bool ChilkatZip::isStronglyEncrypted() { return zip_->encryption() == zipkit::Encryption::Strong; }
