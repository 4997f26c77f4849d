// The desktop's opener on Linux: xdg-open with an argument vector, and the file manager's
// "show items" call over the session bus for a file's location. xdg-open usually ends as soon as
// it has started the program; one still running after a few seconds counts as opened.
#pragma once

#include "services/IShellOpen.h"

class XdgShellOpen : public IShellOpen {
public:
    bool open(const std::u16string& target) override;
    bool openFileLocation(const std::u16string& path) override;
    std::u16string errorText() const override { return error_; }

    // How long open() waits for xdg-open before it counts the target as opened.
    static constexpr int kWaitMs = 3000;

private:
    std::u16string error_;
};
