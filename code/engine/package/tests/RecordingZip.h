// A package held in memory behind the zip interface. It keeps the entries in archive order, logs
// every call that reads or changes the package, and refuses what a real archive would be damaged
// by: renaming onto a name that exists (compared without case, as the zip kit does) and touching a
// missing entry.
#pragma once

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "engine/streams/TempFile.h"
#include "engine/zip/ZipCompression.h"
#include "platform/os/Text.h"

// Keeps entries as pairs of name and bytes, and carries out the zip calls on them at once;
// extracting, adding and replacing pass the bytes through files on disk. Tests fill it with put
// and read it with get, which leave no log line, then compare the log, the entries or the commit
// count. Look-ups need the exact name, except in exists and in the check of a rename's target,
// which ignore ASCII case.
class RecordingZip : public ZipCompression {
public:
    // A vector rather than a map, to keep archive order; overwriting an entry leaves it in its
    // place. Pointers from find and references from get go stale when entries are added or
    // deleted.
    std::vector<std::pair<std::u16string, std::string>> entries;
    std::vector<std::string> log;
    int commits = 0;

    void put(const std::u16string& name, const std::string& bytes) {
        // The match is exact, so a test can hold two names that differ only in case.
        if (auto* e = find(name)) e->second = bytes;
        else entries.emplace_back(name, bytes);
    }
    const std::string& get(const std::u16string& name) {
        if (auto* e = find(name)) return e->second;
        throw std::runtime_error("no entry " + os::utf16ToUtf8(name).value_or("?"));
    }
    bool has(const std::u16string& name) { return find(name) != nullptr; }
    std::vector<std::u16string> names() const {
        std::vector<std::u16string> out;
        for (const auto& e : entries) out.push_back(e.first);
        return out;
    }
    // The log lines that start with the prefix.
    std::vector<std::string> calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& line : log)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

    void openFile(const std::u16string&) override {}
    void open() override {}
    bool exists(const std::u16string& name) override { return findNoCase(name) != nullptr; }
    int getEntryCount() override { return static_cast<int>(entries.size()); }
    void extractEntry(const std::u16string& name, TempFile& target) override {
        auto* e = find(name);
        // Logged before the check, so a failed extraction leaves its line too.
        record("extract", name);
        if (!e) throw EntryInZipNotFoundException(new StringErrorDetail(name));
        trmtest::writeFile(std::filesystem::path(target.getPath()), e->second);
    }
    void renameEntry(const std::u16string& from, const std::u16string& to) override {
        record("rename", from + u" -> " + to);
        // A missing source is reported before a taken target.
        auto* e = find(from);
        if (!e) throw EntryInZipNotFoundException(new StringErrorDetail(from));
        // The search also finds the entry being renamed, so a rename that changes nothing but case
        // is refused.
        if (findNoCase(to)) throw ZipWriteException(new StringErrorDetail(u"duplicate " + to));
        e->first = to;
    }
    void deleteEntry(const std::u16string& name) override {
        record("delete", name);
        entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; }),
                      entries.end());
    }
    void addEntry(const std::u16string& source, const std::u16string& name) override {
        record("add", name);
        // The file is read during the call, so the caller may drop it afterwards.
        put(name, trmtest::readFile(std::filesystem::path(source)));
    }
    void replaceEntry(const std::u16string& source, const std::u16string& name) override {
        record("replace", name);
        put(name, trmtest::readFile(std::filesystem::path(source)));
    }
    void listEntries(std::vector<std::u16string>& out) override {
        log.push_back("list");
        // Replaces whatever the caller's vector held.
        out = names();
    }
    void reserved() override {}
    void endRead() override {}
    void endChange() override { log.push_back("endChange"); }
    // The entries were changed by the earlier calls, so a commit is merely logged and counted.
    void commit(bool) override {
        log.push_back("commit");
        ++commits;
    }
    bool isPasswordProtected() override { return false; }
    bool isStronglyEncrypted() override { return false; }

private:
    // A name that cannot be turned into UTF-8 is logged as "?".
    void record(const char* what, const std::u16string& name) { log.push_back(std::string(what) + " " + os::utf16ToUtf8(name).value_or("?")); }
    std::pair<std::u16string, std::string>* find(const std::u16string& name) {
        for (auto& e : entries)
            if (e.first == name) return &e;
        return nullptr;
    }
    std::pair<std::u16string, std::string>* findNoCase(const std::u16string& name) {
        // Folds A to Z alone; other letters must match exactly.
        auto lower = [](std::u16string s) {
            for (auto& c : s)
                if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
            return s;
        };
        for (auto& e : entries)
            if (lower(e.first) == lower(name)) return &e;
        return nullptr;
    }
};
