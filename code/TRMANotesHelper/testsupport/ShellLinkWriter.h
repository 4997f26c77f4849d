// The bytes of a shell shortcut (.lnk) as the shell writes one for a file on a local volume: the
// header, an optional shell item list (opaque here), the link information with the target path,
// and the arguments. For tests only.
#pragma once

#include <string>

struct ShellLinkFields {
    std::string target;         // local base path, ASCII
    std::string arguments;
    bool unicode = true;        // the link information's Unicode paths and UTF-16 string data
    bool itemList = false;      // a shell item list before the link information
};

std::string shellLinkBytes(const ShellLinkFields& fields);
