// trimora-install-registry PROGRAM NOTES_ADDIN: the installer's part of the registry, run by
// cmake --install. Records the installed desktop program as "EXEPath" of the installer key, where
// every integration looks for it, and for the Notes installer tool the Notes add-in as
// "NotesAddinPath" with the (empty) key "NotesUsers" it records users under. These go into the
// machine hive (the first folder of $XDG_CONFIG_DIRS, /etc/xdg by default) when the install may
// write it; an install by a user who may not records "EXEPath" for that user alone (the Notes
// add-in then needs an install for the machine).
#include <iostream>
#include <string>

#include "launcher/InstalledExePath.h"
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

} // namespace

int main(int argc, char** argv) {
    const auto program = argc == 3 ? os::utf8ToUtf16(argv[1]) : std::nullopt;
    const auto notesAddin = argc == 3 ? os::utf8ToUtf16(argv[2]) : std::nullopt;
    if (!program || !notesAddin || !program->starts_with(u'/') || !notesAddin->starts_with(u'/')) {
        std::cerr << "usage: trimora-install-registry PROGRAM NOTES_ADDIN (full paths)\n";
        return 2;
    }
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
