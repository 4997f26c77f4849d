// ZipCompression over the zip kit, used for Office Open XML packages. Look-ups ignore letter
// case, treat "\" and "/" alike and ignore leading slashes; a name holding "*" is a pattern.
// Extracted entries are cached in temporary files and served from there; added entries wait in
// temporary files until commit, which rewrites the whole archive through a temporary sibling.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/zip/ExpansionBudget.h"
#include "engine/zip/ZipCompression.h"
#include "platform/zipkit/Archive.h"

class ChilkatZip : public ZipCompression {
public:
    struct PendingEntry {
        std::unique_ptr<TempFile> file; // the entry's uncompressed bytes; deleted with the record
        zipkit::SystemTime time;        // local time
        bool added = false;             // made by addEntry and not written yet
    };

    // Reads nothing from disk.
    explicit ChilkatZip(const std::u16string& path);
    ~ChilkatZip() override;

    void openFile(const std::u16string& path) override;
    // Throws ZipFileNotFoundException (detail: the reason and the path) unless the file begins
    // with a local file header and the kit reads it; a file that cannot be opened gives
    // FileNotFoundException. Further checks when requireSoundPackage was called.
    void open() override;
    // Most entries a package that is optimised may hold: far more than real packages have, and as
    // many as a zip archive holds without its 64-bit extension. Every entry is copied whenever the
    // package is written, so this bounds the time a package takes.
    static constexpr std::size_t kMaxPackageEntries = 0xFFFF;

    // For the package that is optimised (not for probes such as detection): the first open
    // refuses, with ZipException naming the reason and the archive, a package holding more than
    // kMaxPackageEntries entries or two entries of one name (letter case aside) or an entry whose
    // local header names another compression method than its directory record, and charges what
    // the entries state they expand to against the budget of the file the package belongs to
    // (ZipExpansionTooLargeException).
    void requireSoundPackage(const ExpansionBudget& budget) { budget_ = budget; }
    bool exists(const std::u16string& name) override;
    int getEntryCount() override;
    void extractEntry(const std::u16string& name, TempFile& target) override;
    void renameEntry(const std::u16string& oldName, const std::u16string& newName) override;
    void deleteEntry(const std::u16string& name) override;
    void addEntry(const std::u16string& sourcePath, const std::u16string& name) override;
    void replaceEntry(const std::u16string& sourcePath, const std::u16string& name) override;
    void listEntries(std::vector<std::u16string>& names) override;
    void reserved() override {}
    void endRead() override {}
    void endChange() override {}
    // With keepTimes, added entries carry 1980-01-01 00:00:00; otherwise the time of appending.
    void commit(bool keepTimes) override;
    bool isPasswordProtected() override;
    bool isStronglyEncrypted() override;

private:
    void checkSoundness();
    bool lookUp(const std::u16string& name, bool countPending) const;

    std::unique_ptr<zipkit::Archive> zip_;
    std::u16string path_;
    bool open_ = false;
    std::map<std::u16string, std::unique_ptr<PendingEntry>> pending_; // UTF-16 code unit order
    std::optional<ExpansionBudget> budget_;
    bool checked_ = false;
};
