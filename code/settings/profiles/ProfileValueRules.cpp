/*
 * Keeps the screen sizes as text and checks a width and height by formatting them alike and
 * looking for an exact match, so 1280x800 passes while 800x1280 does not.
 */
#include "settings/profiles/ProfileValueRules.h"

#include <algorithm>

#include "settings/profiles/DisplaySize.h"

const std::vector<std::u16string>& allowedScreenSizes() {
    static const std::vector<std::u16string> sizes{
        u"3840x2160", u"2880x1800", u"2560x1600", u"2560x1440", u"2560x1080", u"1920x1200",
        u"1920x1080", u"1680x1050", u"1600x1200", u"1440x900",  u"1280x1024", u"1280x800",
        u"1280x720",  u"1024x768",  u"800x600",   u"640x480",   u"480x480",   u"320x240",
    };
    return sizes;
}

bool isAllowedScreenSize(std::int32_t width, std::int32_t height) {
    const std::u16string text = DisplaySize(width, height).toString();
    const auto& sizes = allowedScreenSizes();
    return std::find(sizes.begin(), sizes.end(), text) != sizes.end();
}
