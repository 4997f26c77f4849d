// The selection rule of the context menu: which selected paths are files the system optimises.
// The host knows a file's type (trimora-shell asks the shared MIME database, as the file managers
// that show the menu do), so the menu offers exactly what the commands take.
#pragma once

#include <string>

class ISupportedFileRule {
public:
    virtual ~ISupportedFileRule() = default;
    // A path that does not exist is judged by its name.
    virtual bool isSupportedFile(const std::u16string& path) const = 0;
};
