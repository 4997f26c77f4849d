// Placed content: a marked-content container tagged "PlacedGraphic" or "PlacedPDF" that carries
// a property list, the private data a layout program leaves around a placed picture or page. The
// re-encoding pass can strip it, retagging the container "trmaR".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/pdflib/Content.h"

class PlacedContentMatcher {
public:
    static constexpr std::string_view kReplacementTag = "trmaR";

    explicit PlacedContentMatcher(pdflib::Element container) : container_(std::move(container)) {}

    bool matches() const;
    const pdflib::Element& container() const { return container_; }

private:
    pdflib::Element container_;
};

// For placed content whose property list holds a /Metadata stream with an integer /Length n:
// the stream's dictionary as text, and the first n stored bytes. None otherwise. Library errors
// pass on.
struct PlacedContentMetadata {
    std::string dictionary;
    std::string bytes;
};
std::optional<PlacedContentMetadata> placedContentMetadata(const PlacedContentMatcher& matcher);
// The same as one text: the dictionary, a line feed and the bytes; empty without metadata.
std::string placedContentMetadataText(const PlacedContentMatcher& matcher);
