#include "help/HelpTopics.h"

#include "platform/os/Files.h"
#include "services/DesktopServices.h"
#include "settings/constants/WindowsVersionNames.h"
#include "utils/PathUtils.h"

std::u16string buildHelpFilePath(std::u16string_view folder, std::u16string_view languageCode, std::u16string_view fileName) {
    return qvutils::join(qvutils::join(qvutils::join(folder, languageFolderName), languageCode), fileName);
}

void showHelpTopic(WindowHandle owner, const std::shared_ptr<IResourceLocaleAccessor>& locale, std::u16string_view fileName,
                   std::u16string_view topic, std::u16string_view folder) {
    std::u16string base(folder);
    if (base.empty()) {
        const std::u16string program = os::programFile();
        if (program.empty())
            return;
        base = qvutils::parent(program);
    }
    std::u16string path = buildHelpFilePath(base, locale->getLanguage(), fileName);
    if (!os::exists(path))
        path = buildHelpFilePath(base, u"en", fileName);
    desktopServices().help->displayTopic(owner, path, std::u16string(topic));
}

void showHelpTopic(WindowHandle owner, std::u16string_view topic) {
    showHelpTopic(owner, makeResourceLocaleAccessor(), kHelpFileName, topic, {});
}
