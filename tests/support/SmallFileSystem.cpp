/*
 * Mounts a tmpfs of a given size in a mount namespace that the whole test process shares, and
 * detaches it when the object goes. The constructor first secures the namespace and mounts only
 * after that. A failure of either step becomes text in whyNot_, and the destructor unmounts only
 * while that text is empty.
 */
#include "SmallFileSystem.h"

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>

namespace trmtest {

namespace {

// The program's own mount namespace, made once; false with the reason when it cannot be.
bool ownMountNamespace(std::string& whyNot) {
    // The static keeps the first outcome, failure included, so later calls repeat the reason
    // without trying again.
    static const std::string failure = []() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("a mount namespace cannot be made (") + std::strerror(errno) + ")";
        // Nothing mounted here reaches the system's namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("mounts cannot be made private (") + std::strerror(errno) + ")";
        return {};
    }();
    whyNot = failure;
    return failure.empty();
}

} // namespace

SmallFileSystem::SmallFileSystem(const std::filesystem::path& at, std::size_t bytes) : at_(at) {
    if (!ownMountNamespace(whyNot_))
        return;
    std::error_code ec;
    std::filesystem::create_directories(at, ec);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    // A folder that could not be made shows up here, as a failed mount.
    if (::mount("trmtest", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        whyNot_ = std::string("tmpfs cannot be mounted (") + std::strerror(errno) + ")";
}

SmallFileSystem::~SmallFileSystem() {
    // MNT_DETACH takes the mount out of the tree even while files on it are still open.
    if (mounted())
        ::umount2(at_.c_str(), MNT_DETACH);
}

} // namespace trmtest
