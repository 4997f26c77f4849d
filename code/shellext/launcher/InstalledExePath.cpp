#include "launcher/InstalledExePath.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/os/Files.h"
#include "platform/registry/Key.h"
#include "platform/registry/ValueBytes.h"

namespace {

// The value is read into a buffer of 1024 UTF-16 units, terminator included.
constexpr std::size_t kBufferBytes = 2048;

// The value's text when this hive decides.
std::optional<std::u16string> readFrom(registry::RootKey root) {
    registry::Key key;
    if (registry::Key::open(root, installerKeyPath, true, key) != os::ERROR_SUCCESS_)
        return std::nullopt;
    std::uint32_t type = registry::REG_NONE;
    std::string data;
    if (key.queryValue(installerExePathValue, type, data) != os::ERROR_SUCCESS_)
        return std::nullopt;
    return registry::terminatedText(type, data, kBufferBytes);
}

// The build tree's desktop program, when the running program lives in that build tree.
std::u16string buildTreeDesktopProgram() {
    const std::string program = TRM_BUILD_TREE_DESKTOP_PROGRAM;
    if (program.empty())
        return {};
    std::error_code error;
    const auto self = std::filesystem::canonical("/proc/self/exe", error);
    const auto tree = std::filesystem::canonical(TRM_BUILD_TREE, error);
    if (error)
        return {};
    const auto relative = self.lexically_relative(tree);
    if (relative.empty() || *relative.begin() == "..")
        return {};
    return os::fromNativePath(program);
}

} // namespace

std::u16string readInstalledExePath() {
    for (const registry::RootKey root : {registry::RootKey::CurrentUser, registry::RootKey::LocalMachine})
        if (auto path = readFrom(root))
            return *path;
    return buildTreeDesktopProgram();
}
