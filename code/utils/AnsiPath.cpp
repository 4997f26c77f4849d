#include "utils/AnsiPath.h"

#include "engine/errors/Exception.h"
#include "platform/os/Text.h"
#include "utils/TextConversion.h"

namespace qvutils {

void AnsiPath::set(std::u16string_view path) {
    ansi_.clear();
    wide_.clear();
    const auto nul = path.find(u'\0');
    if (nul != std::u16string_view::npos)
        path = path.substr(0, nul);

    bool usedDefault = false;
    const auto converted = os::toCodePage(path, kAnsiCodePage, &usedDefault);
    if (converted && !usedDefault) {
        ansi_ = *converted;
        wide_ = std::u16string(path);
        return;
    }
    lastError_ = std::make_unique<DualErrorDetail>(
        new StringErrorDetail(u"Failed to convert path \"" + std::u16string(path) + u"\" to ANSI"),
        new HRESULTErrorDetail(os::hresultFromWin32(os::ERROR_NO_UNICODE_TRANSLATION), u""));
    throw IOException(lastError_.release());
}

} // namespace qvutils
