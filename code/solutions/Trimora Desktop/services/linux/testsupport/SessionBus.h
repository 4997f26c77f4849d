// A session bus of the test's own (dbus-daemon --session) and a monitor on it (dbus-monitor) that
// keeps the launcher entries' "Update" signals, as a task bar receives them. Programs started by
// the test reach the bus through DBUS_SESSION_BUS_ADDRESS=address(). Where the test has no Qt
// application, the bus makes one for its lifetime (processes and bus connections need one).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QProcess>

class SessionBus {
public:
    // Starts the bus and the monitor; started() says whether both run, reason() why not.
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool started() const { return reason_.empty(); }
    const std::string& reason() const { return reason_; }
    const std::string& address() const { return address_; }

    struct Update {
        std::string path;
        std::string applicationUri;
        std::optional<double> progress;
        std::optional<bool> progressVisible;
    };
    // The "Update" signals seen so far, once the last one satisfies done or after the time limit.
    template <typename Done>
    std::vector<Update> updatesUntil(Done done, int timeoutMs = 20000) {
        std::vector<Update> seen = parse();
        for (int waited = 0; (seen.empty() || !done(seen.back())) && waited < timeoutMs; waited += kSliceMs) {
            monitor_.waitForReadyRead(kSliceMs);
            seen = parse();
        }
        return seen;
    }

private:
    static constexpr int kSliceMs = 100;
    std::vector<Update> parse();

    std::unique_ptr<QCoreApplication> application_;
    QProcess daemon_;
    QProcess monitor_;
    std::string address_;
    std::string output_;
    std::string reason_;
};
