// trimora-install-registry PROGRAM: the installer's part of the registry, run by cmake --install.
// Records the installed desktop program as the machine's "EXEPath" of the installer key, where
// every integration looks for it. The machine hive is the one of $XDG_CONFIG_DIRS (its first
// folder, /etc/xdg by default).
#include <iostream>

#include "launcher/InstalledExePath.h"
#include "platform/os/Text.h"
#include "platform/registry/Hive.h"
#include "platform/registry/Key.h"
#include "platform/registry/ValueBytes.h"

int main(int argc, char** argv) {
    const auto program = argc == 2 ? os::utf8ToUtf16(argv[1]) : std::nullopt;
    if (!program || !program->starts_with(u'/')) {
        std::cerr << "usage: trimora-install-registry PROGRAM (a full path)\n";
        return 2;
    }
    registry::Key key;
    os::Win32Error e = registry::Key::createForTest(registry::RootKey::LocalMachine, installerKeyPath, key);
    if (e == os::ERROR_SUCCESS_)
        e = key.setValue(installerExePathValue, registry::REG_SZ, registry::szBytes(*program));
    if (e != os::ERROR_SUCCESS_) {
        const auto hive = os::utf16ToUtf8(registry::Hive::path(registry::RootKey::LocalMachine)).value_or("");
        std::cerr << "trimora-install-registry: cannot write " << hive << " (Windows error " << e << ")\n";
        return 1;
    }
    return 0;
}
