#include <cstdlib>
#include <future>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"
#include "app/AddFilesCopyData.h"
#include "services/HandOverWire.h"
#include "services/linux/LocalInstanceChannel.h"

namespace {

struct Requests : IInstanceRequests {
    bool areYouMe() override { return true; }
    void bringToFront() override { ++raised; }
    bool copyData(std::uint32_t kind, std::string_view bytes) override {
        paths.push_back(AddFilesCopyData::decode(bytes).value_or(u"?"));
        kinds.push_back(kind);
        return true;
    }
    int raised = 0;
    std::vector<std::u16string> paths;
    std::vector<std::uint32_t> kinds;
};

class LocalInstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::chmod(runtime_.path().c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
    // Serves the running instance's requests until the other side is done.
    template <typename T>
    T serveUntil(std::future<T>& done) {
        while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents();
        return done.get();
    }
    trmtest::TempDir runtime_;
    const std::u16string name = u"{501273A6-C01E-11DB-9F3D-005056C00008}-:5";
};

TEST_F(LocalInstanceChannelTest, SecondInstanceFindsTheHolderAndHandsItsRecordsOver) {
    LocalInstanceChannel running;
    Requests requests;
    ASSERT_EQ(running.acquire(name), InstanceLock::Acquired);
    ASSERT_TRUE(running.listen(requests));

    auto later = std::async(std::launch::async, [this] {
        LocalInstanceChannel second;
        EXPECT_EQ(second.acquire(name), InstanceLock::Taken);
        return second.probe() && second.bringToFront() &&
               second.sendCopyData(AddFilesKindPath, AddFilesCopyData::encode(u"/a b.pptx")) &&
               second.sendCopyData(AddFilesKindListFile, AddFilesCopyData::encode(u"/list"));
    });
    EXPECT_TRUE(serveUntil(later));
    EXPECT_EQ(requests.raised, 1);
    EXPECT_EQ(requests.paths, (std::vector<std::u16string>{u"/a b.pptx", u"/list"}));
    EXPECT_EQ(requests.kinds, (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(LocalInstanceChannelTest, AHolderThatDoesNotAnswerCountsAsNotFoundWithinTheTimeLimit) {
    LocalInstanceChannel stuck;
    ASSERT_EQ(stuck.acquire(name), InstanceLock::Acquired);
    Requests requests;
    ASSERT_TRUE(stuck.listen(requests));
    LocalInstanceChannel second;  // the holder's event loop never runs
    ASSERT_EQ(second.acquire(name), InstanceLock::Taken);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(second.probe());
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST_F(LocalInstanceChannelTest, ConnectionsOfAnotherUserAreRefused) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    LocalInstanceChannel running;
    Requests requests;
    ASSERT_EQ(running.acquire(name), InstanceLock::Acquired);
    ASSERT_TRUE(running.listen(requests));
    // Open the way in, so that only the peer check stands between the other user and the holder.
    const std::string socketPath = runtime_.path().string() + "/{501273A6-C01E-11DB-9F3D-005056C00008}-:5.socket";
    ::chmod(runtime_.path().c_str(), 0777);
    ::chmod(socketPath.c_str(), 0777);
    const std::string probe = HandOverWire::probeRequest();

    const pid_t child = ::fork();
    if (child == 0) {
        // Raw system calls only: the other user asks whether we are the holder.
        if (::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(3);
        // The holder may refuse before the probe is written: that must be a failed send, not
        // SIGPIPE ending the child.
        if (::send(fd, probe.data(), probe.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(probe.size()))
            ::_exit(0);  // already refused
        char reply[4];
        ::_exit(::read(fd, reply, sizeof reply) == 4 ? 1 : 0);
    }
    auto ended = std::async(std::launch::async, [child] {
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    });
    EXPECT_EQ(serveUntil(ended), 0);
}

} // namespace
