/*
 * Finds a path's file kind by cutting out its lower-cased extension and comparing that with the
 * table's rows.
 */
#include "settings/constants/ExtensionTable.h"

#include <string>

std::u16string extensionForLookup(std::u16string_view path) {
    const auto slash = path.find_last_of(u'/');
    const std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    if (name == u"." || name == u"..")
        return {};
    // The last dot counts: "a.tar.zip" gives "zip", and "name." gives an empty text that matches
    // no row.
    const auto dot = name.find_last_of(u'.');
    if (dot == std::u16string_view::npos)
        return {};
    std::u16string extension(name.substr(dot + 1));
    // Only ASCII letters are folded, so the result does not depend on the locale.
    for (auto& c : extension)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 0x20);
    return extension;
}

int fileKindForExtension(std::u16string_view path) {
    const std::u16string extension = extensionForLookup(path);
    for (const auto& row : extensionTable)
        if (row.extension == extension)
            return row.kind;
    return FileKindNone;
}

bool isSupportedExtension(std::u16string_view path) { return fileKindForExtension(path) != FileKindNone; }
