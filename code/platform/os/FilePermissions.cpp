/*
 * Works out the mode and group a file put at a target gets, and sets them. permissionsFor takes
 * them from the existing target, else from a source file, else from the umask; applyPermissions
 * puts the result on a path.
 */
#include "platform/os/Files_p.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace os::detail {

namespace {

// The process's umask, read without changing it (umask() would set it, racing other threads).
mode_t currentUmask() {
    mode_t mask = 022;
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "Umask:", 6) == 0) {
                mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8) & 0777);
                break;
            }
        std::fclose(f);
    }
    return mask;
}

} // namespace

Permissions permissionsFor(const std::string& target, const std::string& source) {
    struct stat st;
    if (::stat(target.c_str(), &st) == 0)
        return {static_cast<mode_t>(st.st_mode & 07777), st.st_gid};
    if (!source.empty() && ::stat(source.c_str(), &st) == 0)
        return {static_cast<mode_t>(st.st_mode & 0777), st.st_gid}; // no set-id bits on a new file
    // With umask 022 this gives 0666 & ~022 = 0644; no group means the file keeps the one it has.
    return {static_cast<mode_t>(0666 & ~currentUmask()), std::nullopt};
}

bool applyPermissions(const std::string& path, const Permissions& permissions) {
    if (permissions.group)
        (void)::chown(path.c_str(), static_cast<uid_t>(-1), *permissions.group);
    // chmod comes last because chown may clear set-id bits; only its result counts.
    return ::chmod(path.c_str(), permissions.mode) == 0;
}

} // namespace os::detail
