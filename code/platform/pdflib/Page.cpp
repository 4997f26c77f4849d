/*
 * Reads a page's resources, fonts and unit through Object handles. Page::fonts starts one
 * FontGatherer on the page's resources at depth 0 and then on the annotation appearances at depth
 * 1, so an indirect font met by both routes is listed once. Inside the gatherer, resources and
 * stream call each other: a dictionary leads to the streams it names, and each stream to its own
 * resources one level deeper.
 */
#include "platform/pdflib/Page.h"

#include <set>

#include <qpdf/QPDFPageObjectHelper.hh>

#include "platform/pdflib/Content.h"

#include "platform/pdflib/Guard_p.h"
#include "platform/pdflib/Object_p.h"

namespace pdflib {

namespace {

// Gathers the fonts of resource dictionaries, visiting each indirect resource dictionary and
// each form or pattern stream once, so shared and self-drawing forms cost one visit.
class FontGatherer {
public:
    std::vector<Font> fonts;

    void resources(const Object& resources, std::size_t depth) {
        if (resources.type() != ObjectType::Dictionary || depth > kMaxFormNesting || !firstVisit(resources))
            return;
        const Object fontResources = resources.get("Font");
        for (const std::string& key : fontResources.keys()) {
            const Object font = fontResources.get(key);
            // Direct fonts share the id {0, 0}, so they skip the set; otherwise only the first of
            // them would be listed.
            if (font.type() == ObjectType::Dictionary && (!font.isIndirect() || seenFonts_.insert(font.id()).second))
                fonts.emplace_back(font);
        }
        // A missing entry reads as null and has no keys. Patterns that are plain dictionaries are
        // dropped by the type test in stream.
        for (const char* kind : {"XObject", "Pattern"}) {
            const Object named = resources.get(kind);
            for (const std::string& key : named.keys())
                stream(named.get(key), depth + 1);
        }
    }

    void stream(const Object& stream, std::size_t depth) {
        if (stream.type() == ObjectType::Stream && firstVisit(stream))
            resources(stream.get("Resources"), depth);
    }

private:
    bool firstVisit(const Object& object) { return !object.isIndirect() || visited_.insert(object.id()).second; }

    std::set<ObjectId> visited_;
    std::set<ObjectId> seenFonts_;
};

} // namespace

std::vector<Font> Page::fonts() const {
    FontGatherer gatherer;
    gatherer.resources(resources(), 0);
    const Object annotations = dictionary_.get("Annots");
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        // No checks are needed on the way: get on a missing /AP answers null, and get on that
        // answers null again.
        const Object normal = annotations.at(i).get("AP").get("N");
        if (normal.type() == ObjectType::Stream) {
            gatherer.stream(normal, 1);
            continue;
        }
        for (const std::string& state : normal.keys()) // one appearance per state
            gatherer.stream(normal.get(state), 1);
    }
    return gatherer.fonts;
}

Object Page::resources() const {
    return detail::guarded([&] {
        // With false, qpdf does not copy inherited resources into the page, so a change made
        // through the result reaches every page that shares them.
        QPDFPageObjectHelper page(detail::unwrap(dictionary_));
        return detail::wrap(page.getAttribute("/Resources", false));
    });
}

double Page::userUnit() const {
    try {
        const Object unit = dictionary_.get("UserUnit");
        const double value = unit.numberValue();
        return unit.isNumber() && value > 0 ? value : 1.0;
    } catch (const Error&) {
        return 1.0; // a page whose entry cannot be read is measured in points
    }
}

} // namespace pdflib
