/*
 * Splits and joins paths as text alone, without asking the file system whether anything exists.
 * extension and stem both start from fileName, so a dot in a folder's name does not count, and
 * stem followed by extension gives the file name back.
 */
#include "utils/PathUtils.h"

namespace qvutils {

std::u16string parent(std::u16string_view path) {
    const auto slash = path.rfind(u'/');
    if (slash == std::u16string_view::npos)
        return {};
    // The root's slash is the folder itself; cutting before it would give "", which means no
    // folder.
    if (slash == 0)
        return u"/";
    return std::u16string(path.substr(0, slash));
}

std::u16string fileName(std::u16string_view path) {
    const auto slash = path.rfind(u'/');
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

std::u16string extension(std::u16string_view path) {
    const std::u16string name = fileName(path);
    if (name == u"." || name == u"..")
        return {};
    const auto dot = name.rfind(u'.');
    return dot == std::u16string::npos ? std::u16string() : name.substr(dot);
}

std::u16string stem(std::u16string_view path) {
    const std::u16string name = fileName(path);
    // Cuts by length: ".pdf" loses all 4 characters, while ".." has no extension and stays whole.
    return name.substr(0, name.size() - extension(path).size());
}

std::u16string join(std::u16string_view folder, std::u16string_view name) {
    if (folder.empty())
        return std::u16string(name);
    if (name.empty())
        return std::u16string(folder);
    while (!name.empty() && name.front() == u'/')
        name.remove_prefix(1);
    std::u16string result(folder);
    if (result.back() != u'/')
        result += u'/';
    result += name;
    return result;
}

} // namespace qvutils
