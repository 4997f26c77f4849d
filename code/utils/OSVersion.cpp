/*
 * Builds the version record from two sources: os-release text, split into lines whose keys are
 * checked and whose values are unquoted and converted to UTF-16, and uname for the kernel. Both
 * constructors use the same parser, so a record made from given texts reads its fields just as one
 * of the running system does. A uname failure is not reported; its three texts stay empty.
 */
#include "utils/OSVersion.h"

#include <sys/utsname.h>

#include "platform/os/Files.h"
#include "utils/TextConversion.h"

namespace qvutils {

namespace {

constexpr std::int64_t kMaxOsReleaseBytes = 64 * 1024;

bool isKeyChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// The value after "=": quoted (with backslash escapes inside double quotes) or bare.
std::string unquote(std::string_view value) {
    std::string out;
    // The quote character that is open, or 0 outside quotes. Only the same character closes it, so
    // an apostrophe inside double quotes is kept as text.
    char quote = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (quote != 0 && c == quote) {
            quote = 0;
        } else if (c == '\\' && quote != '\'' && i + 1 < value.size()) {
            // Takes the next character as text, so an escaped double quote does not close the
            // value. In single quotes a backslash is ordinary, and so is one that ends the value.
            out += value[++i];
        } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            // The cast in the condition keeps UTF-8 bytes from 0x80 up: where char is signed they
            // are negative and would be dropped with the control characters.
            out += c;
        }
    }
    return out;
}

} // namespace

std::map<std::string, std::u16string> OSVersion::parseOsRelease(std::string_view text) {
    std::map<std::string, std::u16string> fields;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line feed needs its own case: npos + 1 wraps to 0, and the same
        // text would be read again without end.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        const std::size_t eq = line.find('=');
        if (line.empty() || line.front() == '#' || eq == 0 || eq == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, eq);
        // Blanks and lower-case letters fail too, so "NAME =x" is skipped. When a key comes twice,
        // the later value replaces the earlier one.
        bool valid = true;
        for (char c : key)
            valid = valid && isKeyChar(c);
        if (valid)
            fields[std::string(key)] = fromUTF8Lenient(unquote(line.substr(eq + 1)));
    }
    return fields;
}

OSVersion::OSVersion() {
    std::string text;
    if (os::readWholeFile(u"/etc/os-release", text, kMaxOsReleaseBytes) != os::ERROR_SUCCESS_)
        os::readWholeFile(u"/usr/lib/os-release", text, kMaxOsReleaseBytes);
    fields_ = parseOsRelease(text);
    struct utsname names {};
    if (::uname(&names) == 0) {
        kernelName_ = fromUTF8Lenient(names.sysname);
        kernelRelease_ = fromUTF8Lenient(names.release);
        machine_ = fromUTF8Lenient(names.machine);
    }
}

OSVersion::OSVersion(std::string_view osReleaseText, std::u16string kernelName, std::u16string kernelRelease,
                     std::u16string machine)
    : fields_(parseOsRelease(osReleaseText)), kernelName_(std::move(kernelName)), kernelRelease_(std::move(kernelRelease)),
      machine_(std::move(machine)) {}

std::u16string OSVersion::field(const std::string& key) const {
    const auto it = fields_.find(key);
    return it == fields_.end() ? std::u16string() : it->second;
}

} // namespace qvutils
