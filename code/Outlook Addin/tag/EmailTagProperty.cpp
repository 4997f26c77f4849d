#include "Outlook Addin/tag/EmailTagProperty.h"

#include <chrono>
#include <vector>

#include "QVEmailTagCodec64/QVEmailTagCodec64.h"

namespace {

// FILETIME of 1970-01-01 UTC, in 100 ns units.
constexpr std::uint64_t kUnixEpochFileTime = 116444736000000000ULL;

bool resolve(outlook::IMailItem& mail, std::u16string_view set, std::u16string_view name, std::uint16_t& id) {
    return os::succeeded(mail.getIDFromName(std::u16string(set), std::u16string(name), true, id));
}

} // namespace

bool hasEmailTag(outlook::IMailItem& mail) {
    std::uint16_t id = 0;
    std::string bytes;
    return resolve(mail, kEmailTagPropertySet, kEmailTagName, id) && os::succeeded(mail.getBinaryProperty(id, bytes));
}

bool isMailTagged(outlook::IMailItem& mail) {
    if (hasEmailTag(mail))
        return true;
    std::uint16_t id = 0;
    bool flag = false;
    return resolve(mail, kLegacyFlagPropertySet, kLegacyFlagName, id) &&
           os::succeeded(mail.getBooleanProperty(id, flag)) && flag;
}

std::string readEmailTagBytes(outlook::IMailItem& mail) {
    std::uint16_t id = 0;
    std::string bytes;
    if (!resolve(mail, kEmailTagPropertySet, kEmailTagName, id) || os::failed(mail.getBinaryProperty(id, bytes)))
        return {};
    return bytes;
}

void writeEmailTagBytes(outlook::IMailItem& mail, const std::string& bytes) {
    std::uint16_t id = 0;
    if (!resolve(mail, kEmailTagPropertySet, kEmailTagName, id) || os::failed(mail.setBinaryProperty(id, bytes)))
        return;
    mail.saveChanges();
}

std::string makeAddinEmailTag(std::uint64_t fileTimeUtc) {
    EmailTagInfo info{};
    info.producer = 0;
    info.versionMajor = 9;
    info.versionMinor = 1;
    info.versionBuild = 4;
    info.optimisedTime = fileTimeUtc;
    info.hiddenContentRemoved = 1;
    const int size = EncodeEmailTag(&info, nullptr, 0);
    if (size <= 0)
        return {};
    std::vector<unsigned char> buffer(static_cast<std::size_t>(size), 0);
    if (EncodeEmailTag(&info, buffer.data(), size) == 0)
        return {};
    return std::string(buffer.begin(), buffer.end());
}

std::uint64_t currentFileTime() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochFileTime + static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count()) * 10;
}

void writeEmailTag(outlook::IMailItem& mail) {
    const std::string tag = makeAddinEmailTag(currentFileTime());
    if (!tag.empty())
        writeEmailTagBytes(mail, tag);
}
