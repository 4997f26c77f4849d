// Where the main window keeps its place and size between starts: the binary value "Window" of
// "Placement" under the program's per-user registry key. The bytes are the window toolkit's own;
// the store neither reads nor checks them (the window does, and falls back to its default).
#pragma once

#include <optional>
#include <string>
#include <string_view>

class WindowPlacementStore {
public:
    // The stored bytes; none when nothing (or an empty value) was stored or the key is unreadable.
    static std::optional<std::string> load();
    // False when the registry refused the write.
    static bool save(std::string_view bytes);
};
