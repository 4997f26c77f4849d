// The instance channel on Linux. The lock is an flock on a file named like the single-instance
// mutex in $XDG_RUNTIME_DIR (or, without one, in a private folder of the temporary folder); the
// holder listens on a local socket beside it, "<lock>.socket", or, where that path is too long
// for a socket address, on an abstract socket named after the user and the lock file. Each side
// talks only to its own user (peer credentials). A later instance connects and waits for each
// answer with a time limit.
#pragma once

#include <memory>
#include <string>

#include "services/IInstanceChannel.h"

class QLocalServer;
class QLocalSocket;

class LocalInstanceChannel : public IInstanceChannel {
public:
    LocalInstanceChannel();
    ~LocalInstanceChannel() override;

    InstanceLock acquire(const std::u16string& name) override;
    bool listen(IInstanceRequests& requests, std::u16string& error) override;
    bool probe() override;
    bool bringToFront() override;
    bool sendCopyData(std::uint32_t kind, const std::string& bytes) override;
    std::u16string desktopName() const override;

    static constexpr int kProbeTimeoutMs = 200;
    static constexpr int kRequestTimeoutMs = 5000;

private:
    bool exchange(const std::string& request, int timeoutMs);
    void serve(QLocalSocket* connection, IInstanceRequests& requests);

    int lockFd_ = -1;
    std::string socketName_;
    bool abstract_ = false;  // socketName_ is an abstract socket's, not a file's
    std::unique_ptr<QLocalServer> server_;
    std::unique_ptr<QLocalSocket> client_;
};
