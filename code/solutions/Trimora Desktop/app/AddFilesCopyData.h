// The hand-over record a second instance sends the running one for each of its file arguments:
// the tag GUID {501273A8-C01E-11DB-9F3D-005056C00008} in its 16-byte in-memory form, then the path
// as UTF-16LE code units and one zero code unit. The kind travels beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/HandOverWire.h"

enum AddFilesKind : std::uint32_t {
    AddFilesKindPath = 1,      // a file or folder to add
    AddFilesKindListFile = 2,  // a list file to read
};

class AddFilesCopyData {
public:
    // The record's bytes for a path: 16 + 2 x (length + 1) of them.
    static std::string encode(std::u16string_view path);
    // The path of a well-formed record: longer than 16 bytes, the tag first, a whole number of
    // code units ending in the one zero, a path that is not empty. Nothing otherwise.
    static std::optional<std::u16string> decode(std::string_view bytes);
};
