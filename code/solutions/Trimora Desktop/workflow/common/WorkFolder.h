// The private folder of a run's copies and of what the program hands to the mail program or to a
// helper program: "TRM" and a random UUID in the temporary folder, open to the user alone (0700).
// It is removed with what it holds when its object lets go of it, or by a signal that ends the
// program (os::LiveTemporary), unless keep() handed it on: the mail program reads it after we are
// gone, and the first start a day later removes it (StaleTemporaries.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/os/LiveTemporary.h"
#include "platform/os/Win32Error.h"

class WorkFolder {
public:
    WorkFolder() = default;
    ~WorkFolder() { remove(); }
    WorkFolder(WorkFolder&& other) noexcept;
    WorkFolder& operator=(WorkFolder&& other) noexcept;
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Makes a new folder (the one held before is removed); ERROR_SUCCESS_, or why the temporary
    // folder took none.
    os::Win32Error create();
    // The folder; empty when none is held.
    const std::u16string& path() const { return path_; }
    bool empty() const { return path_.empty(); }
    // Handed on: it stays, and is no longer ours.
    void keep();
    // Removes it now with what it holds; what cannot be removed is left for a later start.
    void remove();

    // "TRM" and a UUID in lower-case text, as create names them.
    static bool isWorkFolderName(std::u16string_view name);
    // "No work folder could be made in <where> (<reason>)."
    static std::u16string failureText(const std::u16string& where, os::Win32Error err);

private:
    std::u16string path_;
    os::LiveTemporary live_;
};
