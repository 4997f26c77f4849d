/*
 * Builds the wizard's texts by loading a string by its id and filling in the numbers as decimal
 * text.
 */
#include "addfolder/ResourceStrings.h"

#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "utils/TextConversion.h"

std::u16string ResourceStrings::selectedText(std::size_t count) const {
    return formatMessage(loadString(IDS_FILES_SELECTED), {qvutils::decimalText(count)});
}

std::u16string ResourceStrings::totalText(std::size_t total) const {
    return formatMessage(loadString(IDS_FILES_TOTAL), {qvutils::decimalText(total)});
}

std::u16string ResourceStrings::limitText(std::size_t limit) const {
    const std::u16string n = qvutils::decimalText(limit);
    // The limit is passed three times, one argument for each place that shows it.
    return formatMessage(loadString(IDS_TOO_MANY_FILES_CONTENT), {n, n, n});
}
