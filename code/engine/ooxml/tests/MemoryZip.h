// A package held in memory behind the zip interface, so that tests can build parts by hand and see
// exactly which entries were rewritten and how often.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/streams/TempFile.h"
#include "engine/zip/ZipCompression.h"
#include "TestSupport.h"

// Changes land in the map at once. Opening, ending a change and committing do nothing, so a test
// sees a part's save without a commit and cannot use this class to check that one was made.
class MemoryZip : public ZipCompression {
public:
    std::map<std::u16string, std::string> entries;
    std::map<std::u16string, int> replaceCount;
    // Counts successful extractions only, as a missing entry throws first; it shows whether a part
    // was read once or repeatedly.
    int extractCount = 0;

    void openFile(const std::u16string&) override {}
    void open() override {}
    bool exists(const std::u16string& name) override { return entries.count(name) != 0; }
    int getEntryCount() override { return static_cast<int>(entries.size()); }
    void extractEntry(const std::u16string& name, TempFile& target) override {
        auto it = entries.find(name);
        if (it == entries.end()) throw EntryInZipNotFoundException(new StringErrorDetail(u""));
        ++extractCount;
        trmtest::writeFile(std::filesystem::path(target.getPath()), it->second);
    }
    void renameEntry(const std::u16string& from, const std::u16string& to) override {
        entries[to] = entries[from];
        entries.erase(from);
    }
    void deleteEntry(const std::u16string& name) override { entries.erase(name); }
    // The source is read immediately, so the caller may delete its temporary file after the call.
    void addEntry(const std::u16string& source, const std::u16string& name) override {
        entries[name] = trmtest::readFile(std::filesystem::path(source));
    }
    // Only replacements are counted, not plain additions. A name not yet present is simply added.
    void replaceEntry(const std::u16string& source, const std::u16string& name) override {
        ++replaceCount[name];
        addEntry(source, name);
    }
    // The map keeps its keys sorted, so the names come in that order and not in order of
    // insertion.
    void listEntries(std::vector<std::u16string>& names) override {
        names.clear();
        for (const auto& e : entries) names.push_back(e.first);
    }
    void reserved() override {}
    void endRead() override {}
    void endChange() override {}
    void commit(bool) override {}
    bool isPasswordProtected() override { return false; }
    bool isStronglyEncrypted() override { return false; }
};
