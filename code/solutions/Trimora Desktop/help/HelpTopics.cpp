/*
 * Turns a topic into the path of an HTML page and an anchor, and hands both to the help viewer.
 * The short showHelpTopic passes an empty folder to the long one, which then starts from the
 * running program. From there it finds the data folder, splits the topic and picks the language.
 */
#include "help/HelpTopics.h"

#include "platform/os/Files.h"
#include "services/DesktopServices.h"
#include "settings/constants/WindowsVersionNames.h"
#include "utils/PathUtils.h"

namespace {

// share/trimora, below the installation prefix.
constexpr std::u16string_view kDataFolder = u"" TRM_DATA_FOLDER;

} // namespace

HelpTopic splitHelpTopic(std::u16string_view topic) {
    const auto hash = topic.find(u'#');
    HelpTopic split{std::u16string(topic.substr(0, hash)),
                    hash == std::u16string_view::npos ? std::u16string() : std::u16string(topic.substr(hash + 1))};
    // A topic of only an anchor gets the contents page too: "#Results" becomes index.html at
    // Results.
    if (split.page.empty())
        split.page = kHelpContentsPage;
    return split;
}

std::u16string programDataFolder(std::u16string_view programFolder) {
    // The climb starts at programFolder itself, so a data folder directly inside it wins over one
    // further up.
    for (std::u16string above(programFolder); !above.empty(); above = qvutils::parent(above)) {
        const std::u16string data = qvutils::join(above, kDataFolder);
        if (os::isDirectory(qvutils::join(data, languageFolderName)))
            return data;
        // The root has been searched by now, and the climb must end here.
        if (above == u"/")
            break;
    }
    return qvutils::join(qvutils::parent(programFolder), kDataFolder);
}

std::u16string buildHelpFilePath(std::u16string_view dataFolder, std::u16string_view languageCode, std::u16string_view page) {
    return qvutils::join(qvutils::join(qvutils::join(dataFolder, languageFolderName), languageCode), page);
}

void showHelpTopic(WindowHandle owner, const std::shared_ptr<IResourceLocaleAccessor>& locale, std::u16string_view topic,
                   std::u16string_view programFolder) {
    std::u16string folder(programFolder);
    if (folder.empty()) {
        const std::u16string program = os::programFile();
        if (program.empty())
            return;
        folder = qvutils::parent(program);
    }
    const std::u16string data = programDataFolder(folder);
    const HelpTopic split = splitHelpTopic(topic);
    std::u16string page = buildHelpFilePath(data, locale->getLanguage(), split.page);
    // The English page is not checked in turn: if it is missing too, the viewer still gets its
    // path.
    if (!os::exists(page))
        page = buildHelpFilePath(data, u"en", split.page);
    desktopServices().help->displayTopic(owner, page, split.anchor);
}

void showHelpTopic(WindowHandle owner, std::u16string_view topic) {
    showHelpTopic(owner, makeResourceLocaleAccessor(), topic, {});
}
