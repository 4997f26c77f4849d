#include "platform/os/Files_p.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os::detail {

namespace {

// An ACL freed with the object.
class Acl {
public:
    explicit Acl(acl_t acl) : acl_(acl) {}
    ~Acl() {
        if (acl_)
            acl_free(acl_);
    }
    Acl(const Acl&) = delete;
    Acl& operator=(const Acl&) = delete;
    acl_t get() const { return acl_; }

private:
    acl_t acl_;
};

// The access ACL of the file; one made from its mode where its file system keeps none.
acl_t accessAcl(const std::string& path, mode_t mode) {
    acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    return acl ? acl : acl_from_mode(mode);
}

bool isExtended(acl_t acl) { return acl && acl_equiv_mode(acl, nullptr) != 0; }

// The bits (rwx as 0..7) of the ACL's entry for the owning group; 7 without one.
mode_t owningGroupBits(acl_t acl) {
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; acl && acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        acl_permset_t perms;
        if (acl_get_tag_type(entry, &tag) == 0 && tag == ACL_GROUP_OBJ && acl_get_permset(entry, &perms) == 0)
            return (acl_get_perm(perms, ACL_READ) == 1 ? 4 : 0) | (acl_get_perm(perms, ACL_WRITE) == 1 ? 2 : 0) |
                   (acl_get_perm(perms, ACL_EXECUTE) == 1 ? 1 : 0);
    }
    return 7;
}

// The mode without what only the named entries of an ACL grant: the group bits of a file with an
// extended ACL are its mask, which the owning group itself may not have.
mode_t withoutNamedEntries(mode_t mode, acl_t acl) {
    return (mode & ~mode_t{070}) | (mode & (owningGroupBits(acl) << 3));
}

// Group bits no wider than the other bits: for a group the file did not have.
mode_t groupAsOthers(mode_t mode) { return (mode & ~mode_t{070}) | (mode & ((mode & 07) << 3)); }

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

Win32Error closeAfter(int fd, bool ok, const std::string& path) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok ? ERROR_SUCCESS_ : lastError(path);
}

// The mode alone, with a plain ACL: what a folder's default ACL gave the new file goes.
bool setPlainMode(int fd, mode_t mode) {
    const Acl plain(acl_from_mode(mode));
    (void)acl_set_fd(fd, plain.get()); // a file system without ACLs has the mode only
    return ::fchmod(fd, mode) == 0;
}

} // namespace

mode_t newFileMode() { return 0666 & ~currentUmask(); }

Win32Error setNewFileMode(const std::string& written) {
    return ::chmod(written.c_str(), newFileMode()) == 0 ? ERROR_SUCCESS_ : lastError(written);
}

Win32Error carryMetadata(const std::string& source, const std::string& written, bool& accessNarrowed) {
    accessNarrowed = false;
    const int fd = ::open(written.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return lastError(written);
    char real[PATH_MAX];
    struct stat st;
    if (!::realpath(source.c_str(), real) || ::stat(real, &st) != 0)
        return closeAfter(fd, setPlainMode(fd, 0600), written); // nothing known of it: the user's alone

    // Attributes first, while the file is still the user's; what the system forbids (or keeps
    // for itself, as the ACL below) is passed over.
    (void)attr_copy_file(real, written.c_str(), attr_copy_check_permissions, nullptr);
    bool ownerKept = st.st_uid == ::geteuid(), groupKept = true;
    if (::fchown(fd, st.st_uid, st.st_gid) == 0)
        ownerKept = true;
    else
        groupKept = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;

    mode_t mode = st.st_mode & 07777;
    if (!ownerKept)
        mode &= ~mode_t{S_ISUID};
    if (!groupKept)
        mode = groupAsOthers(mode & ~mode_t{S_ISGID});
    const Acl acl(accessAcl(real, st.st_mode));
    if (isExtended(acl.get()) && groupKept && !takeFault(FaultPoint::SetAcl) && acl_set_fd(fd, acl.get()) == 0)
        return closeAfter(fd, ::fchmod(fd, mode) == 0, written); // the mode's group bits are its mask
    if (isExtended(acl.get())) {
        accessNarrowed = true;
        mode = withoutNamedEntries(mode, acl.get());
    }
    return closeAfter(fd, setPlainMode(fd, mode), written);
}

Win32Error setArchiveMode(const std::string& written, const std::string& target,
                          const std::vector<std::string>& heldFiles) {
    const int fd = ::open(written.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return lastError(written);
    struct stat archive, replaced;
    mode_t mode = ::stat(target.c_str(), &replaced) == 0 ? replaced.st_mode & 0777 : newFileMode();
    bool sameGroup = ::fstat(fd, &archive) == 0;
    for (const std::string& path : heldFiles) {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) {
            mode &= 0600;
            continue;
        }
        const Acl acl(accessAcl(path, st.st_mode));
        mode &= withoutNamedEntries(st.st_mode & 0777, acl.get());
        sameGroup = sameGroup && st.st_gid == archive.st_gid;
    }
    return closeAfter(fd, setPlainMode(fd, sameGroup ? mode : groupAsOthers(mode)), written);
}

} // namespace os::detail
