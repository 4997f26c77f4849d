// A private folder for the attachments of one mail that a mail add-in hands to the desktop
// program: made with mkdtemp (the user's only), each attachment in a subfolder of its own, so two
// attachments of one name never meet, under its name's last path part with control characters
// replaced, so no name from a mail reaches outside its folder or splits a list-file line. The
// folder and everything in it (also what the desktop program left there) go with the object.
#pragma once

#include <cstddef>
#include <string>

#include "platform/os/Win32Error.h"

class AttachmentFolder {
public:
    AttachmentFolder() = default;
    ~AttachmentFolder();
    AttachmentFolder(const AttachmentFolder&) = delete;
    AttachmentFolder& operator=(const AttachmentFolder&) = delete;

    // Makes the folder "<prefix>XXXXXX" in the temporary folder. Folders of the prefix that a run
    // left a day ago or earlier (its host ended before the run did) are removed first.
    os::Win32Error create(std::u16string_view prefix);
    // Makes the subfolder of attachment index and gives the path its file goes to.
    os::Win32Error pathFor(std::size_t index, const std::u16string& name, std::u16string& path) const;
    // Removes the folder with everything in it; nothing when there is none.
    void remove();
    const std::u16string& path() const { return folder_; }

    // The name's last part after "/" or "\", control characters as "_"; "attachment" for a name
    // that is empty, "." or "..".
    static std::u16string safeFileName(const std::u16string& name);

private:
    std::u16string folder_;
};
