// A shell shortcut (.lnk) read from its bytes as [MS-SHLLINK] lays them out: the target path that
// its link information gives (local base path and common path suffix) and its command-line
// arguments. A shortcut that names its target only through a shell item list has no path here.
// Every size and offset is checked against the data: a malformed file fails to load.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class ShellLink {
public:
    // Shortcuts are small; larger files are refused.
    static constexpr std::int64_t kMaxBytes = 1 << 20;

    // Reads the file; false when it cannot be read or is no valid shortcut.
    bool load(const std::u16string& path);
    // The same over bytes in memory.
    bool parse(std::string_view bytes);

    const std::u16string& path() const { return path_; }
    const std::u16string& arguments() const { return arguments_; }

private:
    std::u16string path_;
    std::u16string arguments_;
};
