/*
 * Feeds made-up release texts and kernel parts to the constructor to check parsing and fallbacks,
 * then reads the real system once, which ties the last test to Linux.
 */
#include <gtest/gtest.h>

#include "osinfo/OSInfo.h"

namespace {

TEST(OSInfo, NamesTheDistributionAndKernel) {
    struct Case {
        const char* osRelease;
        std::u16string name;
    };
    // The \x01 literal is split because the letters of "feed" are hex digits and would join the
    // escape. The row with "=x" has no usable key: keys are case-sensitive, need an equals sign
    // and may not hold a space.
    const Case cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         u"Debian GNU/Linux 12 (bookworm)"},
        {"# no pretty name\nNAME=Fedora\nVERSION='39 (Workstation Edition)'\n", u"Fedora 39 (Workstation Edition)"},
        {"NAME=\"Arch Linux\"\n", u"Arch Linux"},
        {"PRETTY_NAME=\"A \\\"quoted\\\" \\$name\"\r\n", u"A \"quoted\" $name"},
        {"PRETTY_NAME=\"Line\x01" "feed\x7f\"", u"Linefeed"},
        {"", u"Unknown"},
        {"=x\nname=lower\nNAME\nBAD KEY=1\n", u"Unknown"},
        {"PRETTY_NAME=\"unterminated", u"unterminated"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSInfo(c.osRelease, u"", u"", u"").name(), c.name) << c.osRelease;

    EXPECT_EQ(OSInfo("", u"Linux", u"6.1.0-18-amd64", u"x86_64").kernel(), u"Linux 6.1.0-18-amd64 x86_64");
    EXPECT_EQ(OSInfo("", u"", u"", u"").kernel(), u"");
}

TEST(OSInfo, ReadsTheRunningSystem) {
    const OSInfo running;
    EXPECT_FALSE(running.name().empty());
    EXPECT_EQ(running.kernelName(), u"Linux");
}

} // namespace
