/*
 * Builds ".dat" and ".ini" bytes for the tests, placing each field at the offset the reader
 * expects.
 */
#include "OneDriveFixtures.h"

#include <algorithm>

namespace onedrivetest {

std::string datFile(const std::vector<Folder>& folders) {
    std::string bytes(536, 'h');
    for (const auto& folder : folders) {
        std::string record(1160, '\0');
        record[0] = static_cast<char>(folder.type);
        std::copy(folder.id.begin(), folder.id.end(), record.begin() + 24);
        std::copy(folder.parentId.begin(), folder.parentId.end(), record.begin() + 63);
        // Stops at the record's end: unit 487 fills bytes 1158 and 1159, and further units are
        // dropped. A shorter name is ended by the record's zero fill.
        for (std::size_t i = 0; i < folder.name.size() && 184 + 2 * i + 1 < record.size(); ++i) {
            record[184 + 2 * i] = static_cast<char>(folder.name[i] & 0xFF);
            record[185 + 2 * i] = static_cast<char>(folder.name[i] >> 8);
        }
        bytes += record;
    }
    return bytes;
}

std::string iniFile(const std::vector<std::u16string>& lines) {
    std::string bytes;
    for (const auto& line : lines)
        for (const char16_t c : line + u"\r\n") {
            // Low byte first, whatever the byte order of the machine.
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
    return bytes;
}

std::string id(char digit) { return std::string(32, digit); }

} // namespace onedrivetest
