#include "addfolder/ResourceStrings.h"

#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "utils/TextConversion.h"

namespace {

std::u16string number(std::size_t n) {
    return qvutils::fromUTF8(std::to_string(n));
}

} // namespace

std::u16string ResourceStrings::selectedText(std::size_t count) const {
    return formatMessage(loadString(IDS_FILES_SELECTED), {number(count)});
}

std::u16string ResourceStrings::totalText(std::size_t total) const {
    return formatMessage(loadString(IDS_FILES_TOTAL), {number(total)});
}

std::u16string ResourceStrings::limitText(std::size_t limit) const {
    const std::u16string n = number(limit);
    return formatMessage(loadString(IDS_TOO_MANY_FILES_CONTENT), {n, n, n});
}
