// The running system's version record: the distribution from os-release and the kernel from
// uname. Read once when constructed; missing parts stay empty.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace qvutils {

class OSVersion {
public:
    // Reads /etc/os-release (or /usr/lib/os-release) and uname.
    OSVersion();
    // A record from given texts, for tests.
    OSVersion(std::string_view osReleaseText, std::u16string kernelName, std::u16string kernelRelease, std::u16string machine);
    virtual ~OSVersion() = default;

    // An os-release field ("PRETTY_NAME", "NAME", "VERSION"); empty when absent.
    std::u16string field(const std::string& key) const;
    const std::u16string& kernelName() const { return kernelName_; }        // "Linux"
    const std::u16string& kernelRelease() const { return kernelRelease_; }  // "6.1.0-18-amd64"
    const std::u16string& machine() const { return machine_; }              // "x86_64"

    // The os-release format: KEY=value lines, values optionally in single or double quotes with
    // backslash escapes, "#" comments. Malformed lines are skipped; control characters dropped.
    static std::map<std::string, std::u16string> parseOsRelease(std::string_view text);

private:
    std::map<std::string, std::u16string> fields_;
    std::u16string kernelName_;
    std::u16string kernelRelease_;
    std::u16string machine_;
};

} // namespace qvutils
