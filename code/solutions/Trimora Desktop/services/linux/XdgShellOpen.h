// The desktop's opener on Linux: xdg-open with an argument vector, and the file manager's
// "show items" call over the session bus for a file's location.
#pragma once

#include "services/IShellOpen.h"

class XdgShellOpen : public IShellOpen {
public:
    bool open(const std::u16string& target) override;
    void openFileLocation(const std::u16string& path) override;
};
