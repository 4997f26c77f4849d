/*
 * Lets one running instance hold a lock and take requests from later ones. A starting instance
 * first tries the lock, which also settles the socket's name for both sides. The holder then
 * listens and gives each connection of the same user its own session; a later instance probes
 * instead, and its further requests go over the connection the probe opened. The lock lasts as
 * long as its open descriptor, which is kept until destruction or until listening fails.
 */
#include "services/linux/LocalInstanceChannel.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "services/HandOverWire.h"
#include "platform/os/Files.h"
#include "utils/TextConversion.h"

namespace {

// A folder only this user can enter, or empty.
std::string privateFolder(const std::string& path, bool create) {
    // The result is ignored because a folder already there is fine; the checks below decide. lstat
    // looks at a symbolic link itself, so a link is turned down, and so is mode 0750, since 0750 &
    // 077 is 050.
    if (create)
        ::mkdir(path.c_str(), 0700);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return path;
}

std::string runtimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A runtime folder that is set but not private gives empty; the temporary folder is not tried
    // in its place.
    if (runtime && *runtime == '/')
        return privateFolder(runtime, false);
    return privateFolder(os::nativePath(os::tempDirectory()) + "trimora-" + std::to_string(::getuid()), true);
}

// The longest file path a socket address holds (sockaddr_un's sun_path, with its NUL).
constexpr std::size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

bool samePeerUser(const QLocalSocket& connection) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(connection.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
}

} // namespace

LocalInstanceChannel::LocalInstanceChannel() = default;

// The socket closes while the lock is still held, so no next holder can be listening under the
// same name yet.
LocalInstanceChannel::~LocalInstanceChannel() {
    client_.reset();
    server_.reset();
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

std::u16string LocalInstanceChannel::desktopName() const {
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        if (const char* value = std::getenv(variable); value && *value)
            return qvutils::fromUTF8Lenient(value);
    }
    return {};
}

InstanceLock LocalInstanceChannel::acquire(const std::u16string& name) {
    const std::string folder = runtimeFolder();
    std::string fileName = qvutils::toUTF8(name);
    if (folder.empty() || fileName.empty())
        return InstanceLock::Unavailable;
    for (char& c : fileName) {
        if (c == '/')
            c = '_';
    }
    const std::string lockPath = folder + "/" + fileName;
    // Close-on-exec keeps a started program from inheriting the descriptor and with it the lock.
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0)
        return errno == EACCES || errno == EPERM ? InstanceLock::Taken : InstanceLock::Unavailable;
    // Both instances open the one lock file, so its identity names the abstract socket alike.
    struct stat lock {};
    // The name is settled before the lock is tried, since the instance that fails to get the lock
    // needs the name to connect. With 107 usable bytes, a lock path of 100 gets a socket file (100
    // + 7) and one of 101 an abstract name.
    abstract_ = lockPath.size() + std::string_view(".socket").size() > kMaxSocketPath;
    socketName_ = lockPath + ".socket";
    if (abstract_ && ::fstat(lockFd_, &lock) == 0)
        socketName_ = "trimora-" + std::to_string(::getuid()) + "-" + std::to_string(lock.st_dev) + "-" +
                      std::to_string(lock.st_ino);
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0)
        return InstanceLock::Acquired;
    // Saved first because close() may overwrite errno.
    const int error = errno;
    ::close(lockFd_);
    lockFd_ = -1;
    return error == EWOULDBLOCK ? InstanceLock::Taken : InstanceLock::Unavailable;
}

// Needs the lock from acquire(); requests is kept by reference and must outlive the server. When
// listening fails the lock is given up, so that a later start can become the holder.
bool LocalInstanceChannel::listen(IInstanceRequests& requests, std::u16string& error) {
    if (lockFd_ < 0)
        return false;
    const QString name = QString::fromStdString(socketName_);
    // The lock is ours, so a socket file left there belongs to an instance that has ended.
    if (!abstract_)
        QLocalServer::removeServer(name);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(abstract_ ? QLocalServer::AbstractNamespaceOption : QLocalServer::UserAccessOption);
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this, &requests] {
        while (QLocalSocket* connection = server_->nextPendingConnection())
            serve(connection, requests);
    });
    if (server_->listen(name))
        return true;
    error = (name + QStringLiteral(": ") + server_->errorString()).toStdU16String();
    server_.reset();
    ::close(lockFd_);
    lockFd_ = -1;
    return false;
}

void LocalInstanceChannel::serve(QLocalSocket* connection, IInstanceRequests& requests) {
    QObject::connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    if (!samePeerUser(*connection)) {
        connection->abort();
        connection->deleteLater();
        return;
    }
    // The handler's copy keeps the session alive as long as the connection, so its state carries
    // over from one read to the next.
    auto session = std::make_shared<HandOverSession>(requests);
    QObject::connect(connection, &QLocalSocket::readyRead, connection, [connection, session] {
        const QByteArray bytes = connection->readAll();
        std::string replies;
        const bool keep = session->receive(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), replies);
        connection->write(replies.data(), static_cast<qint64>(replies.size()));
        // Pending bytes are still written before the connection closes, so the last reply goes
        // out.
        if (!keep)
            connection->disconnectFromServer();
    });
}

// Sends one request and blocks until the fixed-size reply is complete; true only for the answer 1.
// The limit holds for each wait, not for the whole exchange.
bool LocalInstanceChannel::exchange(const std::string& request, int timeoutMs) {
    if (!client_ || client_->state() != QLocalSocket::ConnectedState)
        return false;
    client_->write(request.data(), static_cast<qint64>(request.size()));
    if (!client_->waitForBytesWritten(timeoutMs))
        return false;
    QByteArray reply;
    while (reply.size() < static_cast<qsizetype>(HandOverWire::kReplyBytes)) {
        // Bytes already buffered are taken first: waitForReadyRead() waits for new ones and could
        // time out beside them.
        if (client_->bytesAvailable() == 0 && !client_->waitForReadyRead(timeoutMs))
            return false;
        reply += client_->read(static_cast<qint64>(HandOverWire::kReplyBytes) - reply.size());
    }
    return HandOverWire::parseReply(std::string_view(reply.constData(), static_cast<std::size_t>(reply.size()))) == 1u;
}

// Call after acquire(), which sets the socket name. The connection made here stays in client_ for
// bringToFront() and sendCopyData(), which fail without it.
bool LocalInstanceChannel::probe() {
    if (socketName_.empty())
        return false;
    client_ = std::make_unique<QLocalSocket>();
    client_->setSocketOptions(abstract_ ? QLocalSocket::AbstractNamespaceOption : QLocalSocket::NoOptions);
    client_->connectToServer(QString::fromStdString(socketName_));
    // Anyone may take an abstract name: the files go only to an instance of this user.
    return client_->waitForConnected(kProbeTimeoutMs) && samePeerUser(*client_) &&
           exchange(HandOverWire::probeRequest(), kProbeTimeoutMs);
}

bool LocalInstanceChannel::bringToFront() {
    return exchange(HandOverWire::request(HandOverMessage::BringToFront, 0, {}), kRequestTimeoutMs);
}

bool LocalInstanceChannel::sendCopyData(std::uint32_t kind, const std::string& bytes) {
    return exchange(HandOverWire::request(HandOverMessage::CopyData, kind, bytes), kRequestTimeoutMs);
}
