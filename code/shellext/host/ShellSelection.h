// The files a file manager hands to trimora-shell: the command line's arguments (KDE's service
// menus), or GNOME Files' selection as file URIs, one a line (its scripts), whose escapes keep a
// line break inside a name apart from the next name. Each becomes a full path (its bytes kept as
// os::fromNativePath keeps them), or the selection is refused with the reason the user is shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ShellSelection {
    std::vector<std::u16string> paths;
    // A refused selection: the shell text id of the reason (0 when taken) and the name or address
    // it is about (empty when none).
    int refusal = 0;
    std::u16string refusedName;

    // Names relative to workingFolder are made full paths.
    static ShellSelection fromArguments(const std::vector<std::string>& arguments, const std::u16string& workingFolder);
    static ShellSelection fromUris(std::string_view uris);
};
