#include "platform/os/Files_p.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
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

// The rights of an ACL entry, as the three bits of a mode's class (rwx = 7).
mode_t rightsOf(acl_entry_t entry) {
    acl_permset_t perms;
    if (acl_get_permset(entry, &perms) != 0)
        return 0;
    return (acl_get_perm(perms, ACL_READ) == 1 ? 4 : 0) | (acl_get_perm(perms, ACL_WRITE) == 1 ? 2 : 0) |
           (acl_get_perm(perms, ACL_EXECUTE) == 1 ? 1 : 0);
}

void setRights(acl_entry_t entry, mode_t rights) {
    acl_permset_t perms;
    if (acl_get_permset(entry, &perms) != 0)
        return;
    acl_clear_perms(perms);
    if (rights & 4)
        acl_add_perm(perms, ACL_READ);
    if (rights & 2)
        acl_add_perm(perms, ACL_WRITE);
    if (rights & 1)
        acl_add_perm(perms, ACL_EXECUTE);
    acl_set_permset(entry, perms);
}

acl_tag_t tagOf(acl_entry_t entry) {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    acl_get_tag_type(entry, &tag);
    return tag;
}

// The user or group a named entry names (uid_t and gid_t are one type on Linux).
uid_t qualifierOf(acl_entry_t entry) {
    void* id = acl_get_qualifier(entry);
    if (!id)
        return static_cast<uid_t>(-1);
    const uid_t value = *static_cast<uid_t*>(id);
    acl_free(id);
    return value;
}

// The entry of the tag (of a named user or group: the one naming id); null when there is none.
acl_entry_t findEntry(acl_t acl, acl_tag_t tag, uid_t id = static_cast<uid_t>(-1)) {
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; acl && acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY)
        if (tagOf(entry) == tag && ((tag != ACL_USER && tag != ACL_GROUP) || qualifierOf(entry) == id))
            return entry;
    return nullptr;
}

// The named entry for id, made (without rights) when there is none. Making one may move the
// ACL: entries found before are no longer valid.
acl_entry_t namedEntry(acl_t& acl, acl_tag_t tag, uid_t id) {
    if (acl_entry_t found = findEntry(acl, tag, id))
        return found;
    acl_entry_t entry;
    if (acl_create_entry(&acl, &entry) != 0 || acl_set_tag_type(entry, tag) != 0 ||
        acl_set_qualifier(entry, &id) != 0)
        return nullptr;
    return entry;
}

mode_t rightsOf(acl_t acl, acl_tag_t tag, mode_t absent) {
    const acl_entry_t entry = findEntry(acl, tag);
    return entry ? rightsOf(entry) : absent;
}

// What a file gives its owner, its owning group (that group's own entry, within the mask: not
// what named entries get) and everyone else.
struct Classes {
    mode_t owner = 0, group = 0, other = 0;
    mode_t mode() const { return owner << 6 | group << 3 | other; }
};

Classes classesOf(acl_t acl) {
    return {rightsOf(acl, ACL_USER_OBJ, 0), rightsOf(acl, ACL_GROUP_OBJ, 0) & rightsOf(acl, ACL_MASK, 7),
            rightsOf(acl, ACL_OTHER, 0)};
}

// The permission bits that stand for the ACL (the group bits are its mask where it has one).
mode_t permissionBits(acl_t acl) {
    return rightsOf(acl, ACL_USER_OBJ, 0) << 6 |
           rightsOf(acl, ACL_MASK, rightsOf(acl, ACL_GROUP_OBJ, 0)) << 3 | rightsOf(acl, ACL_OTHER, 0);
}

// Whose file the new one was, and whose it is now.
struct Ownership {
    uid_t oldOwner;
    gid_t oldGroup, newGroup;
    bool ownerKept, groupKept;
};

// Makes the source's ACL (acl, a copy of it) one for a file whose owner or group is another:
// every entry grants what it granted through the mask (which is made anew), the old owner and the
// old group keep their rights through named entries, and the new group and "others" get no more
// than the old group and its others both had (the new group what its own named entry gave it,
// where it had one). False when no such ACL can be made.
bool handOver(acl_t& acl, acl_t source, const Ownership& to) {
    const Classes was = classesOf(source);
    const mode_t mask = rightsOf(source, ACL_MASK, 7);
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY)
        if (const acl_tag_t tag = tagOf(entry); tag == ACL_USER || tag == ACL_GROUP || tag == ACL_GROUP_OBJ)
            setRights(entry, rightsOf(entry) & mask);
    if (!to.ownerKept) {
        if (!(entry = namedEntry(acl, ACL_USER, to.oldOwner)))
            return false;
        setRights(entry, was.owner);
    }
    if (!to.groupKept) {
        const acl_entry_t ownEntry = findEntry(source, ACL_GROUP, to.newGroup);
        const mode_t newGroupHad = ownEntry ? rightsOf(ownEntry) & mask : was.group & was.other;
        if (!(entry = namedEntry(acl, ACL_GROUP, to.oldGroup)))
            return false;
        setRights(entry, rightsOf(entry) | was.group); // its members matched both entries
        setRights(findEntry(acl, ACL_GROUP_OBJ), newGroupHad);
        setRights(findEntry(acl, ACL_OTHER), was.other & was.group);
    }
    return acl_calc_mask(&acl) == 0 && acl_valid(acl) == 0;
}

// The ACL carryMetadata gives: the source's own where owner and group are kept; null when none
// can be made.
acl_t givenAcl(acl_t source, const Ownership& to) {
    acl_t acl = acl_dup(source);
    if (acl && !(to.ownerKept && to.groupKept) && !handOver(acl, source, to)) {
        acl_free(acl);
        acl = nullptr;
    }
    return acl;
}

// The user belongs to the group, as its first group or a member; false for an unknown user.
bool isMember(uid_t user, gid_t group) {
    std::vector<char> buffer(16384);
    struct passwd entry, *found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    if (entry.pw_gid == group)
        return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0)
            return false;
    }
    groups.resize(static_cast<std::size_t>(count));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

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

Win32Error carryMetadata(const std::string& source, const std::string& written, AccessNarrowing& narrowed) {
    narrowed = {};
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
    Ownership to{st.st_uid, st.st_gid, ::getegid(), st.st_uid == ::geteuid(), true};
    if (::fchown(fd, st.st_uid, st.st_gid) == 0)
        to.ownerKept = true;
    else
        to.groupKept = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
    if (struct stat now; ::fstat(fd, &now) == 0)
        to.newGroup = now.st_gid;

    mode_t special = st.st_mode & 07000;
    if (!to.ownerKept)
        special &= ~mode_t{S_ISUID};
    if (!to.groupKept)
        special &= ~mode_t{S_ISGID};
    const Acl acl(accessAcl(real, st.st_mode));
    const Classes was = classesOf(acl.get());
    const Acl given(givenAcl(acl.get(), to));
    if (isExtended(given.get()) && !takeFault(FaultPoint::SetAcl) && acl_set_fd(fd, given.get()) == 0) {
        narrowed.ownerGroupOrOthers = !to.groupKept && (was.other & ~was.group) != 0;
        return closeAfter(fd, ::fchmod(fd, special | permissionBits(given.get())) == 0, written);
    }
    // The mode alone: the named entries' access is lost, and the old owner and group have what
    // the mode gives them as members of the new group or as others.
    Classes plain = was;
    if (!to.groupKept)
        plain.group = plain.other = was.group & was.other;
    narrowed.namedEntries = isExtended(acl.get());
    narrowed.ownerGroupOrOthers =
        (!to.groupKept && was.group != was.other) ||
        (!to.ownerKept &&
         (was.owner & ~(isMember(to.oldOwner, to.newGroup) ? plain.group : plain.other)) != 0);
    return closeAfter(fd, setPlainMode(fd, special | plain.mode()), written);
}

Win32Error setArchiveMode(const std::string& written, const std::string& target,
                          const std::vector<std::string>& heldFiles) {
    const int fd = ::open(written.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return lastError(written);
    struct stat archive, replaced;
    mode_t mode = ::stat(target.c_str(), &replaced) == 0 ? replaced.st_mode & 0777 : newFileMode();
    const bool archiveKnown = ::fstat(fd, &archive) == 0;
    for (const std::string& path : heldFiles) {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) {
            mode &= 0600;
            continue;
        }
        const Acl acl(accessAcl(path, st.st_mode));
        Classes held = classesOf(acl.get());
        if (!archiveKnown || st.st_gid != archive.st_gid)
            held.group = held.other = held.group & held.other;
        mode &= held.mode();
    }
    return closeAfter(fd, setPlainMode(fd, mode), written);
}

} // namespace os::detail
