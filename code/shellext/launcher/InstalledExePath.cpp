#include "launcher/InstalledExePath.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/os/Files.h"
#include "platform/registry/ValueBytes.h"

namespace {

// The value is read into a buffer of 1024 UTF-16 units, terminator included.
constexpr std::size_t kBufferBytes = 2048;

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
        if (auto path = registry::readTerminatedText(root, installerKeyPath, installerExePathValue, kBufferBytes))
            return *path;
    return buildTreeDesktopProgram();
}
