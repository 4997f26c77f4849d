// Settings files of the OneDrive client as the tests need them.
#pragma once

#include <string>
#include <vector>

namespace onedrivetest {

struct Folder {
    std::string id;        // 32 characters
    std::string parentId;  // 32 characters
    std::u16string name;
    unsigned char type = 2;
};

// A ".dat" file: the 536-byte header and one 1160-byte record per folder.
std::string datFile(const std::vector<Folder>& folders);
// An ".ini" file: the lines as UTF-16LE, each ended by "\r\n".
std::string iniFile(const std::vector<std::u16string>& lines);
// A 32-character id made of the digit.
std::string id(char digit);

} // namespace onedrivetest
