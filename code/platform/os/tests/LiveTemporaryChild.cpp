// A process with live temporaries for LiveTemporaryTest: in the folder given, a file and a folder
// tree registered, a file registered then released, and a helper program ("sleep", in a session
// of its own, its process number in "sleep.pid") registered; then "ready", holding the process's
// own number, and a wait for a signal.
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/os/Files.h"
#include "platform/os/LiveTemporary.h"
#include "platform/os/Process.h"

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    os::removeLiveTemporariesOnSignals();
    const std::string folder = argv[1];
    std::ofstream(folder + "/live.tmp") << "copy";
    std::ofstream(folder + "/released.tmp") << "handed on";
    os::createDirectories(os::fromNativePath(folder + "/work/Zip"));
    std::ofstream(folder + "/work/Zip/a.zip") << "zip";
    const os::LiveTemporary file(os::fromNativePath(folder + "/live.tmp"), os::LiveTemporary::Kind::File);
    const os::LiveTemporary tree(os::fromNativePath(folder + "/work"), os::LiveTemporary::Kind::Folder);
    os::LiveTemporary released(os::fromNativePath(folder + "/released.tmp"), os::LiveTemporary::Kind::File);
    released.release();
    os::ChildProcess helper;
    if (helper.start("/bin/sh", {"sh", "-c", "sleep 60 & echo $! > \"$0\"/sleep.pid; wait", folder}, true) !=
        os::ERROR_SUCCESS_)
        return 3;
    helper.killOnEndSignals();
    while (::access((folder + "/sleep.pid").c_str(), F_OK) != 0)
        ::usleep(10000);
    std::ofstream(folder + "/ready.part") << ::getpid();
    ::rename((folder + "/ready.part").c_str(), (folder + "/ready").c_str());
    for (;;)
        ::pause();
}
