// trimora-install-registry PROGRAM NOTES_ADDIN: the installer's part of the registry, run by
// cmake --install. Records the installed desktop program as "EXEPath" of the installer key, where
// every integration looks for it, and for the Notes installer tool the Notes add-in as
// "NotesAddinPath" with the (empty) key "NotesUsers" it records users under. These go into the
// machine hive (the first folder of $XDG_CONFIG_DIRS, /etc/xdg by default) when the install may
// write it; an install by a user who may not records "EXEPath" for that user alone (the Notes
// add-in then needs an install for the machine).
// trimora-install-registry --remove PROGRAM NOTES_ADDIN: the uninstall's part. Takes those records
// out again where they still name this install (another install's stay), from the machine hive
// when it may be written and from the user's, with every key left empty; "NotesUsers" goes only
// when no user is recorded under it any more. A hive left empty goes too.
// trimora-install-registry --remove-settings: takes this user's settings and profiles out of the
// user's hive (the key "Software\Alderwyn\Trimora" with everything below it).
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "launcher/InstalledExePath.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "platform/registry/Hive.h"
#include "platform/registry/Key.h"
#include "platform/registry/ValueBytes.h"
#include "utils/TextConversion.h"

namespace {

constexpr std::u16string_view kProductKey = u"SOFTWARE\\Alderwyn\\Trimora";
constexpr std::u16string_view kNotesUsersKey = u"SOFTWARE\\Alderwyn\\Trimora\\NotesUsers";
constexpr std::u16string_view kNotesAddinPathValue = u"NotesAddinPath";

os::Win32Error setText(registry::RootKey root, std::u16string_view keyPath, std::u16string_view name,
                       const std::u16string& text) {
    registry::Key key;
    os::Win32Error e = registry::Key::createForTest(root, keyPath, key);
    if (e == os::ERROR_SUCCESS_)
        e = key.setValue(name, registry::REG_SZ, registry::szBytes(text));
    return e;
}

os::Win32Error recordForMachine(const std::u16string& program, const std::u16string& notesAddin) {
    using registry::RootKey;
    if (os::Win32Error e = setText(RootKey::LocalMachine, installerKeyPath, installerExePathValue, program))
        return e;
    if (os::Win32Error e = setText(RootKey::LocalMachine, kProductKey, kNotesAddinPathValue, notesAddin))
        return e;
    registry::Key users;
    return registry::Key::createForTest(RootKey::LocalMachine, kNotesUsersKey, users);
}

// "cannot write HIVE: REASON" on standard error.
void reportFailure(registry::RootKey root, os::Win32Error error) {
    std::cerr << "trimora-install-registry: cannot write " << qvutils::toUTF8(registry::Hive::path(root)) << ": "
              << qvutils::toUTF8(os::systemMessageLine(error)) << "\n";
}

// A record of the install: the value (none: the key alone) and the text it holds for this install;
// or a whole key with everything below it.
struct Record {
    std::u16string_view key;
    std::u16string_view value;
    std::u16string text;
    bool wholeKey = false;
};

// Takes the record out of the hive's content when it names this install, then every key of its
// path that is left without values and subkeys, innermost first. Whether anything changed.
bool removeRecord(registry::HiveKey& root, const Record& record) {
    std::vector<registry::HiveKey*> chain{&root};
    for (const auto& name : registry::splitKeyPath(record.key)) {
        registry::HiveKey* key = registry::findSubkey(*chain.back(), name);
        if (!key)
            return false;
        chain.push_back(key);
    }
    bool changed = false;
    if (record.wholeKey) {
        chain.back()->values.clear();
        chain.back()->subkeys.clear();
    } else if (!record.value.empty()) {
        auto& values = chain.back()->values;
        const auto named = std::find_if(values.begin(), values.end(), [&](const registry::Value& v) {
            return registry::namesEqual(v.name, record.value) && registry::terminatedText(v.type, v.data, 2048) == record.text;
        });
        if (named == values.end())
            return false;
        values.erase(named);
        changed = true;
    }
    for (std::size_t i = chain.size() - 1; i > 0 && chain[i]->values.empty() && chain[i]->subkeys.empty(); --i) {
        auto& siblings = chain[i - 1]->subkeys;
        siblings.erase(std::find_if(siblings.begin(), siblings.end(), [&](const registry::HiveKey& k) { return &k == chain[i]; }));
        changed = true;
    }
    return changed;
}

os::Win32Error removeRecords(registry::RootKey root, const std::vector<Record>& records) {
    // A hive that is not there holds nothing to take out, and locking it would make its folders.
    if (!os::exists(registry::Hive::path(root)))
        return os::ERROR_SUCCESS_;
    bool emptied = false;
    const os::Win32Error e = registry::Hive::update(root, [&](registry::HiveKey& content, bool& changed) {
        for (const auto& record : records)
            changed = removeRecord(content, record) || changed;
        emptied = changed && content.values.empty() && content.subkeys.empty();
        return os::ERROR_SUCCESS_;
    });
    if (e == os::ERROR_SUCCESS_ && emptied)
        return os::deleteFile(registry::Hive::path(root));
    return e;
}

int remove(const std::u16string& program, const std::u16string& notesAddin) {
    using registry::RootKey;
    if (registry::Hive::isWritable(RootKey::LocalMachine)) {
        // "NotesUsers" first: the product key goes only when nothing is left below it.
        if (const os::Win32Error e = removeRecords(RootKey::LocalMachine, {{kNotesUsersKey, {}, {}},
                                                                          {kProductKey, kNotesAddinPathValue, notesAddin},
                                                                          {installerKeyPath, installerExePathValue, program}})) {
            reportFailure(RootKey::LocalMachine, e);
            return 1;
        }
    }
    if (const os::Win32Error e = removeRecords(RootKey::CurrentUser, {{installerKeyPath, installerExePathValue, program}})) {
        reportFailure(RootKey::CurrentUser, e);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--remove-settings") {
        if (const os::Win32Error e = removeRecords(registry::RootKey::CurrentUser, {{kProductKey, {}, {}, true}})) {
            reportFailure(registry::RootKey::CurrentUser, e);
            return 1;
        }
        return 0;
    }
    const bool removing = argc == 4 && std::string(argv[1]) == "--remove";
    const int first = removing ? 2 : 1;
    const auto program = argc == first + 2 ? os::utf8ToUtf16(argv[first]) : std::nullopt;
    const auto notesAddin = argc == first + 2 ? os::utf8ToUtf16(argv[first + 1]) : std::nullopt;
    if (!program || !notesAddin || !program->starts_with(u'/') || !notesAddin->starts_with(u'/')) {
        std::cerr << "usage: trimora-install-registry [--remove] PROGRAM NOTES_ADDIN (full paths)\n"
                     "       trimora-install-registry --remove-settings\n";
        return 2;
    }
    if (removing)
        return remove(*program, *notesAddin);
    const os::Win32Error machine = recordForMachine(*program, *notesAddin);
    if (machine == os::ERROR_SUCCESS_)
        return 0;
    // Not allowed to change the machine's hive (or to make its folder): this user's own.
    if (machine != os::ERROR_ACCESS_DENIED) {
        reportFailure(registry::RootKey::LocalMachine, machine);
        return 1;
    }
    if (const os::Win32Error e =
            setText(registry::RootKey::CurrentUser, installerKeyPath, installerExePathValue, *program)) {
        reportFailure(registry::RootKey::CurrentUser, e);
        return 1;
    }
    std::cout << "Recorded for this user in " << qvutils::toUTF8(registry::Hive::path(registry::RootKey::CurrentUser))
              << "; the Notes add-in needs an install for the machine.\n";
    return 0;
}
