// The one set of path helpers. Paths are UTF-16 with "/" as the separator; nothing else in the
// system splits or joins paths by hand.
#pragma once

#include <string>
#include <string_view>

namespace qvutils {

// Everything before the last "/": "/a/b.txt" -> "/a", "/a" -> "/", "a" -> "" (no folder).
std::u16string parent(std::u16string_view path);
// Everything after the last "/" (the whole path when it has none): "/a/b.txt" -> "b.txt".
std::u16string fileName(std::u16string_view path);
// The file name's extension with its dot, from its last dot: "b.tar.gz" -> ".gz". Empty when the
// name has no dot and for "." and ".."; a name whose only dot is its first character is its own
// extension (".pdf" -> ".pdf").
std::u16string extension(std::u16string_view path);
// The file name without its extension: "/a/b.tar.gz" -> "b.tar", "/a/.pdf" -> "".
std::u16string stem(std::u16string_view path);
// folder + "/" + name with exactly one "/" between them; an empty side gives the other.
std::u16string join(std::u16string_view folder, std::u16string_view name);

} // namespace qvutils
