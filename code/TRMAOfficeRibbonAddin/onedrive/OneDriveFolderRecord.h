// One folder of a OneDrive ".dat" settings file.
#pragma once

#include <string>

struct OneDriveFolderRecord {
    std::string id;        // 32 hexadecimal digits
    std::string parentId;  // 32 hexadecimal digits
    std::u16string name;
};
