// Decodes arbitrary bytes as an Office tag: the item list of 97-2003 documents and the three texts
// of Open XML packages; whatever decodes must encode and decode to the same values.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/tags/TagCodec.h"

using namespace tagcodec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    Contents items = parseItems(bytes);
    Contents again = parseItems(buildItems(items));
    if (again.size != items.size || again.version != items.version || again.settings != items.settings ||
        again.unknown != items.unknown)
        std::abort();
    parseItems(decodeHexStrict(bytes));

    std::u16string text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    if (auto version = parseVersionText(text))
        if (parseVersionText(versionText(*version)) != version)
            std::abort();
    if (auto number = parseSizeText(text))
        if (parseSizeText(sizeText(*number)) != number)
            std::abort();
    if (auto settings = parseSettingsText(text))
        if (parseSettingsText(settingsText(*settings)) != settings)
            std::abort();
    return 0;
}
