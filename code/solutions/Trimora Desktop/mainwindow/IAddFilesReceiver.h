// The main window's side of the hand-over from later instances: a path to add, or a list file
// to read.
#pragma once

#include <string>

class IAddFilesReceiver {
public:
    virtual ~IAddFilesReceiver() = default;
    virtual void addPath(const std::u16string& path) = 0;
    virtual void addListFile(const std::u16string& listFile) = 0;
};
