// The mail program reached through xdg-email, with a stand-in xdg-email first in PATH that
// records its arguments and ends with a chosen status.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "TestSupport.h"
#include "platform/os/Files.h"
#include "services/linux/XdgEmailClient.h"

namespace {

// getenv returns null when PATH is unset, and a std::string must not be built from null, so that
// case becomes an empty text.
std::string inheritedPath() {
    const char* path = std::getenv("PATH");
    return path ? path : "";
}

class XdgEmailClientTest : public ::testing::Test {
protected:
    // The stand-in: each argument on a line of its own, then the status given.
    void standIn(const std::string& afterRecording) {
        trmtest::writeFile(dir / "xdg-email",
                           "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                               (dir / "args").string() + "\"\n" + afterRecording + "\n");
        std::filesystem::permissions(dir / "xdg-email", std::filesystem::perms::owner_all);
    }
    std::string recorded() const { return trmtest::readFile(dir / "args"); }

    trmtest::TempDir dir;

private:
    // Declared after dir because members are initialised in order and this one needs the
    // directory's path; it is also destroyed before dir. The inherited PATH stays behind the
    // directory so that the script still finds programs such as sleep.
    trmtest::ScopedEnv path_{"PATH", dir.path().string() + ":" + inheritedPath()};
};

TEST_F(XdgEmailClientTest, AttachesEveryFileInOrderAsOneArgumentEach) {
    standIn("exit 0");
    XdgEmailClient client;
    EXPECT_EQ(client.send({{u"/tmp/a b.pptx", u"/tmp/Präsentation;$(x).zip"}}), IEmailClient::Sent);
    // A shell would split the first path at its space, and the second at its semicolon, and would
    // run $(x). One unchanged line for each path shows that neither happened.
    EXPECT_EQ(recorded(), "--utf8\n--attach\n/tmp/a b.pptx\n--attach\n/tmp/Präsentation;$(x).zip\n");
}

TEST_F(XdgEmailClientTest, FailuresCarryTheirReason) {
    XdgEmailClient client;
    standIn("exit 3");
    EXPECT_EQ(client.send({{u"/tmp/a.pptx"}}), IEmailClient::Failed);
    EXPECT_NE(client.errorText().find(u"exit status 3"), std::u16string::npos);

    // $$ is the script's own process id, so it ends by a signal and has no exit status to report.
    standIn("kill -TERM $$");
    EXPECT_EQ(client.send({{u"/tmp/a.pptx"}}), IEmailClient::Failed);
    EXPECT_NE(client.errorText().find(u"signal"), std::u16string::npos);

    std::filesystem::remove(dir / "xdg-email");
    ::setenv("PATH", dir.path().c_str(), 1);
    EXPECT_EQ(client.send({{u"/tmp/a.pptx"}}), IEmailClient::Failed);
    EXPECT_NE(client.errorText().find(u"xdg-utils"), std::u16string::npos);
}

TEST_F(XdgEmailClientTest, PathsThatAreNoTextMakeNoMessage) {
    standIn("exit 0");
    XdgEmailClient client;
    const std::u16string broken = u"/tmp/\xD800.pptx"; // an unpaired surrogate has no UTF-8 form
    // One bad path stops the whole message, although the first path is fine. The missing args file
    // shows that the program was not even started.
    EXPECT_EQ(client.send({{u"/tmp/a.pptx", broken}}), IEmailClient::PathsNotRepresentable);
    EXPECT_EQ(client.failedAttachments(), std::vector<std::u16string>{broken});
    EXPECT_FALSE(std::filesystem::exists(dir / "args"));
}

TEST_F(XdgEmailClientTest, AMailProgramThatKeepsRunningCountsAsShown) {
    standIn("exec sleep 6 >/dev/null 2>&1"); // never holds the test's output open
    XdgEmailClient client;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.send({{u"/tmp/a.pptx"}}), IEmailClient::Sent);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(XdgEmailClient::kWaitMs + 2000));
}

} // namespace
