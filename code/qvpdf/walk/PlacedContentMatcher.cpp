/*
 * Recognises a tagged container with a property list and reads the metadata stream attached to it.
 * The text form builds on placedContentMetadata, which first asks matches, so an unsuitable
 * container gives an empty result before its properties are read.
 */
#include "qvpdf/walk/PlacedContentMatcher.h"

#include "qvpdf/log/CosText.h"

namespace {

constexpr std::string_view kPlacedTags[] = {"PlacedGraphic", "PlacedPDF"};
// 64 MiB, the limit passed to storedData.
constexpr std::size_t kMaxMetadataBytes = std::size_t(64) << 20;

} // namespace

bool PlacedContentMatcher::matches() const {
    const std::string tag = container_.tag();
    for (std::string_view placed : kPlacedTags)
        if (tag == placed)
            return !container_.properties().isNull();
    return false;
}

std::optional<PlacedContentMetadata> placedContentMetadata(const PlacedContentMatcher& matcher) {
    if (!matcher.matches())
        return std::nullopt;
    const pdflib::Object properties = matcher.container().properties();
    if (!properties.hasKey("Metadata"))
        return std::nullopt;
    const pdflib::Object metadata = properties.get("Metadata");
    const pdflib::Object dictionary = metadata.streamDictionary();
    if (metadata.type() != pdflib::ObjectType::Stream || dictionary.isNull() ||
        dictionary.get("Length").type() != pdflib::ObjectType::Integer)
        return std::nullopt;
    const std::int64_t length = dictionary.get("Length").integerValue();
    const std::string stored = metadata.storedData(kMaxMetadataBytes);
    // The declared length cuts the bytes: 3 over a stored abcdef keeps abc, a negative one keeps
    // nothing, and one past the end keeps all that was read.
    return PlacedContentMetadata{cosObjectToText(dictionary),
                                 stored.substr(0, static_cast<std::size_t>(std::max<std::int64_t>(length, 0)))};
}

std::string placedContentMetadataText(const PlacedContentMatcher& matcher) {
    const std::optional<PlacedContentMetadata> metadata = placedContentMetadata(matcher);
    // Empty text can only mean no metadata, since a found one holds at least the line feed.
    return metadata ? metadata->dictionary + "\n" + metadata->bytes : std::string();
}
