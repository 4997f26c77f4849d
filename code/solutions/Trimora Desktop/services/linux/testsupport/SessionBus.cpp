/*
 * Starts a private bus daemon, reads its address from its output, and attaches a monitor whose
 * text output is the only source of the recorded updates. The constructor goes step by step and
 * leaves a reason at the first failure, which is what marks the bus as not started. Everything the
 * monitor prints gathers in output_, and each parse reads that text again from its beginning, so a
 * signal that had arrived only in part is complete in a later result.
 */
#include "SessionBus.h"

#include <charconv>
#include <sstream>

#include <QStandardPaths>

namespace {

// Limit in milliseconds for a single wait on the daemon and for the monitor's start as a whole.
constexpr int kStartMs = 10000;

// The text between the quotes of a line such as:   string "progress"
std::string quoted(const std::string& line) {
    // Without a quote, or with only one (first and last are then the same position), the result is
    // empty.
    const auto first = line.find('"');
    const auto last = line.rfind('"');
    return first == std::string::npos || last <= first ? std::string() : line.substr(first + 1, last - first - 1);
}

} // namespace

SessionBus::SessionBus()
    : application_([] {
          // Static because QCoreApplication keeps referring to argc and argv for as long as it
          // lives, well after this lambda has returned.
          static int argc = 1;
          static char name[] = "session_bus_test";
          static char* argv[] = {name, nullptr};
          return QCoreApplication::instance() ? nullptr : std::make_unique<QCoreApplication>(argc, argv);
      }()) {
    if (QStandardPaths::findExecutable(u"dbus-daemon"_qs).isEmpty() || QStandardPaths::findExecutable(u"dbus-monitor"_qs).isEmpty()) {
        reason_ = "dbus-daemon and dbus-monitor start a session bus for the test (scripts/install-deps installs dbus-daemon)";
        return;
    }
    // --nofork keeps the daemon as this process's own child, so that the destructor's kill reaches
    // it; --print-address=1 sends the address to standard output, where it is read below.
    daemon_.start(u"dbus-daemon"_qs, {u"--session"_qs, u"--nofork"_qs, u"--print-address=1"_qs});
    // One wait may deliver only part of the address line, so the loop goes on until a whole line
    // is there, or until a wait fails or times out.
    while (daemon_.waitForReadyRead(kStartMs) && !daemon_.canReadLine())
        ;
    address_ = daemon_.readLine().trimmed().toStdString();
    if (address_.empty()) {
        reason_ = "dbus-daemon --session did not start: " + daemon_.readAllStandardError().toStdString();
        return;
    }
    monitor_.start(u"dbus-monitor"_qs, {u"--address"_qs, QString::fromStdString(address_),
                                        u"type='signal',interface='com.canonical.Unity.LauncherEntry'"_qs});
    // The monitor is in place once the bus has taken its name back ("NameLost" of its own name).
    for (int waited = 0; output_.find("member=NameLost") == std::string::npos; waited += kSliceMs) {
        // Each round counts as a full slice even if data came sooner, so with 100 ms slices the
        // limit is 100 rounds, not ten measured seconds.
        if (waited >= kStartMs) {
            reason_ = "dbus-monitor did not start on the test's bus: " + monitor_.readAllStandardError().toStdString();
            return;
        }
        monitor_.waitForReadyRead(kSliceMs);
        output_ += monitor_.readAllStandardOutput().toStdString();
    }
}

SessionBus::~SessionBus() {
    for (QProcess* process : {&monitor_, &daemon_}) {
        process->kill();
        process->waitForFinished();
    }
}

// The last update may still lack its progress fields if the monitor has not printed them yet;
// updatesUntil therefore parses again until its condition holds.
std::vector<SessionBus::Update> SessionBus::parse() {
    output_ += monitor_.readAllStandardOutput().toStdString();
    std::vector<Update> updates;
    std::istringstream lines(output_);
    bool inUpdate = false;
    std::string key;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("signal ")) {
            inUpdate = line.find("interface=com.canonical.Unity.LauncherEntry; member=Update") != std::string::npos;
            if (inUpdate) {
                // 6 is the length of " path=", so the path starts right after it and runs to the
                // next semicolon.
                const auto path = line.find(" path=") + 6;
                updates.push_back({line.substr(path, line.find(';', path) - path), {}, {}, {}});
            }
            continue;
        }
        if (!inUpdate)
            continue;
        // There is always a last update here, since inUpdate becomes true only together with a
        // push_back.
        Update& update = updates.back();
        // The first string of a signal is the application's URI; each later one is a property
        // name, kept in key until its variant line follows.
        if (line.find("string \"") != std::string::npos) {
            if (update.applicationUri.empty())
                update.applicationUri = quoted(line);
            else
                key = quoted(line);
        } else if (const auto at = line.find("variant"); at != std::string::npos) {
            // 7 is the length of "variant". From "variant double 0.5" the stream yields the type
            // "double" and the text "0.5".
            std::istringstream value(line.substr(at + 7));
            std::string type, text;
            value >> type >> text;
            double number = 0;
            if (key == "progress" && type == "double" &&
                std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc())
                update.progress = number;
            else if (key == "progress-visible" && type == "boolean")
                update.progressVisible = text == "true";
        }
    }
    return updates;
}
