// What a process makes for the moment and that must not outlive it: temporary files and folders,
// and helper programs it waits for. Each is registered by a LiveTemporary while it is the
// process's own. Once removeLiveTemporariesOnSignals has been called, a SIGTERM, SIGINT or SIGHUP
// kills the registered programs and removes the registered files and folders, then ends the
// process by that signal as it would have ended without us.
//
// The signal handler only writes the signal's number to a pipe (async-signal-safe); a thread of
// its own waits on the pipe and does the work. What another thread registers once the end has
// begun is removed at once, and that thread waits for the end. A process forked from ours (which
// has no such thread) ends by the signal at once. SIGKILL cannot be caught: what it leaves is for the next
// start to clean up.
//
// Release a registration before the path stops being ours (renamed into place, deleted, handed to
// another program): a name freed by a deletion may be taken by someone else at once.
#pragma once

#include <cstdint>
#include <string_view>

namespace os {

class LiveTemporary {
public:
    enum class Kind { File, Folder };
    // How many levels of subfolders a registered folder is removed with; its owner removes it to
    // the same depth. Work folders hold copies and a folder below them; a helper program's
    // profile goes deeper.
    static constexpr int kFolderDepth = 16;

    LiveTemporary() = default;
    // A file, or a folder of the user's own removed with what it holds (see removeOwnFolderTree).
    LiveTemporary(std::u16string_view path, Kind kind);
    // A child process of ours, killed with SIGKILL, with its whole process group when it leads one
    // (a child started in a session of its own).
    static LiveTemporary childProcess(int pid, bool wholeGroup);
    ~LiveTemporary() { release(); }
    LiveTemporary(LiveTemporary&& other) noexcept;
    LiveTemporary& operator=(LiveTemporary&& other) noexcept;
    LiveTemporary(const LiveTemporary&) = delete;
    LiveTemporary& operator=(const LiveTemporary&) = delete;

    // No longer ours to remove; the path or process itself is left as it is.
    void release();
    bool registered() const { return id_ != 0; }

private:
    std::uint64_t id_ = 0;
};

// Installs the handlers and starts the clean-up thread (once; later calls do nothing). A signal
// that the process ignored when this is called stays ignored.
void removeLiveTemporariesOnSignals();

} // namespace os
