#include <csignal>
#include <cstdlib>
#include <future>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"
#include "app/AddFilesCopyData.h"
#include "services/HandOverWire.h"
#include "services/linux/LocalInstanceChannel.h"
#include "utils/TextConversion.h"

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
    std::u16string error;
};

// Also where the runtime folder's path is too long for a socket address (108 bytes): the socket is
// then an abstract one.
TEST_F(LocalInstanceChannelTest, SecondInstanceFindsTheHolderAndHandsItsRecordsOver) {
    const std::filesystem::path longFolder = runtime_.path() / std::string(100, 'r');
    std::filesystem::create_directory(longFolder);
    ::chmod(longFolder.c_str(), 0700);
    for (const auto& folder : {runtime_.path(), longFolder}) {
        SCOPED_TRACE(folder.string().size());
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        LocalInstanceChannel running;
        Requests requests;
        ASSERT_EQ(running.acquire(name), InstanceLock::Acquired);
        ASSERT_TRUE(running.listen(requests, error)) << qvutils::toUTF8(error);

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
}

// A holder that cannot serve gives the lock up and says why: later starts run on their own
// instead of handing their files to nobody.
TEST_F(LocalInstanceChannelTest, AHolderThatCannotListenSaysWhyAndGivesTheLockUp) {
    std::filesystem::create_directory(runtime_.path() / (qvutils::toUTF8(name) + ".socket")); // no socket there
    LocalInstanceChannel running;
    Requests requests;
    ASSERT_EQ(running.acquire(name), InstanceLock::Acquired);
    EXPECT_FALSE(running.listen(requests, error));
    EXPECT_NE(qvutils::toUTF8(error).find(".socket: "), std::string::npos) << qvutils::toUTF8(error);
    LocalInstanceChannel later;
    EXPECT_EQ(later.acquire(name), InstanceLock::Acquired);
}

// Any user may take an abstract socket's name: a later instance hands nothing to one of another
// user's that answers there.
TEST_F(LocalInstanceChannelTest, AnAbstractNameTakenByAnotherUserGetsNothing) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    const std::filesystem::path folder = runtime_.path() / std::string(100, 'r');
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    // The running instance's lock, and its abstract socket's name taken by another user.
    const int lock = ::open((folder / qvutils::toUTF8(name)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    struct stat identity {};
    ASSERT_EQ(::fstat(lock, &identity), 0);
    const QString socketName = QStringLiteral("trimora-0-%1-%2").arg(identity.st_dev).arg(identity.st_ino);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setuid(65534) != 0)
            ::_exit(2);
        QLocalServer squatter;
        squatter.setSocketOptions(QLocalServer::AbstractNamespaceOption);
        if (!squatter.listen(socketName))
            ::_exit(3);
        (void)!::write(ready[1], "x", 1);
        // It answers every request with "yes, I am the running instance".
        if (!squatter.waitForNewConnection(5000))
            ::_exit(4);
        QLocalSocket* connection = squatter.nextPendingConnection();
        const std::string yes = HandOverWire::reply(1);
        while (connection->waitForReadyRead(5000)) {
            connection->readAll();
            connection->write(yes.data(), static_cast<qint64>(yes.size()));
            connection->waitForBytesWritten(5000);
        }
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    LocalInstanceChannel later;
    EXPECT_EQ(later.acquire(name), InstanceLock::Taken);
    EXPECT_FALSE(later.probe());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(lock);
}

TEST_F(LocalInstanceChannelTest, AHolderThatDoesNotAnswerCountsAsNotFoundWithinTheTimeLimit) {
    LocalInstanceChannel stuck;
    ASSERT_EQ(stuck.acquire(name), InstanceLock::Acquired);
    Requests requests;
    ASSERT_TRUE(stuck.listen(requests, error));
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
    ASSERT_TRUE(running.listen(requests, error));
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
