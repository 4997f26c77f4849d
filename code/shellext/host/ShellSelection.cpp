/*
 * Turns the names a file manager passes into full paths, or into a refusal. Both entry points hand
 * each name as raw bytes to take(), which appends a path or sets the refusal and so ends the loop.
 * Paths taken before a refusal stay in the list, so callers must look at refusal first.
 */
#include "host/ShellSelection.h"

#include <QByteArray>

#include "extension/ShellStringTable.h"
#include "launcher/ListFile.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "utils/PathUtils.h"

namespace {

// Takes one name as a full path, or refuses the selection for it.
bool take(ShellSelection& selection, const std::string& bytes, const std::u16string& workingFolder) {
    const std::u16string name = os::fromNativePath(bytes);
    if (!fitsInListFile(name)) {
        selection.refusal = IDS_REFUSED_LINE_BREAK;
        selection.refusedName = name;
        return false;
    }
    // An empty name stays empty: the context menu refuses it.
    selection.paths.push_back(name.starts_with(u'/') || name.empty() ? name : qvutils::join(workingFolder, name));
    return true;
}

// The path of a "file:" URI of this computer (no host, or "localhost"), still escaped.
bool localPathPart(std::string_view uri, std::string_view& path) {
    constexpr std::string_view kScheme = "file://";
    if (!uri.starts_with(kScheme))
        return false;
    uri.remove_prefix(kScheme.size());
    if (uri.starts_with("localhost/"))
        uri.remove_prefix(std::string_view("localhost").size());
    if (!uri.starts_with('/'))
        return false;
    path = uri;
    return true;
}

} // namespace

ShellSelection ShellSelection::fromArguments(const std::vector<std::string>& arguments,
                                             const std::u16string& workingFolder) {
    ShellSelection selection;
    for (const auto& argument : arguments)
        if (!take(selection, argument, workingFolder))
            break;
    return selection;
}

ShellSelection ShellSelection::fromUris(std::string_view uris) {
    ShellSelection selection;
    while (!uris.empty()) {
        const std::size_t end = uris.find('\n');
        const std::string_view uri = uris.substr(0, end);
        uris.remove_prefix(end == std::string_view::npos ? uris.size() : end + 1);
        if (uri.empty())
            continue;
        std::string_view path;
        if (!localPathPart(uri, path)) {
            selection.refusal = IDS_REFUSED_NOT_LOCAL;
            selection.refusedName = os::utf8ToUtf16Lenient(uri);
            break;
        }
        // Unescaped only after the split into lines, so %0A reaches take() as part of the name.
        // The path begins with a slash, so no working folder is needed.
        const QByteArray bytes = QByteArray::fromPercentEncoding(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
        if (!take(selection, bytes.toStdString(), {}))
            break;
    }
    // Reached with empty input or blank lines alone; an earlier refusal keeps its own reason.
    if (selection.paths.empty() && selection.refusal == 0)
        selection.refusal = IDS_REFUSED_NOTHING_SELECTED;
    return selection;
}
