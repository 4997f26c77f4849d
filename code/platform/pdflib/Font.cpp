/*
 * Answers each question about a font by reading its dictionary anew, with an entry of the wrong
 * type treated like an absent one. nameEntry() supplies the answers that are names, and subtype()
 * steers the others: it decides whether /Name can stand in for /BaseFont and whether a descendant
 * is looked for. isEmbedded() combines these, trying the font's own descriptor before its
 * descendant's.
 */
#include "platform/pdflib/Font.h"

namespace pdflib {

namespace {

constexpr const char* kFontFileKeys[] = {"FontFile", "FontFile2", "FontFile3"};

std::string nameEntry(const Object& dictionary, std::string_view key) {
    const Object value = dictionary.get(key);
    return value.type() == ObjectType::Name ? value.nameValue() : std::string();
}

bool hasFontFile(const Object& descriptor) {
    for (const char* key : kFontFileKeys)
        if (descriptor.get(key).type() == ObjectType::Stream)
            return true;
    return false;
}

} // namespace

std::string Font::name() const {
    std::string name = nameEntry(dictionary_, "BaseFont");
    return name.empty() && subtype() == "Type3" ? nameEntry(dictionary_, "Name") : name;
}

std::string Font::subtype() const {
    return nameEntry(dictionary_, "Subtype");
}

std::string Font::encodingName() const {
    return nameEntry(dictionary_, "Encoding");
}

Object Font::descriptor() const {
    const Object descriptor = dictionary_.get("FontDescriptor");
    return descriptor.type() == ObjectType::Dictionary ? descriptor : Object();
}

std::optional<Font> Font::descendant() const {
    if (subtype() != "Type0")
        return std::nullopt;
    const Object descendants = dictionary_.get("DescendantFonts");
    const Object first = descendants.type() == ObjectType::Array && descendants.size() > 0 ? descendants.at(0)
                                                                                          : Object();
    // A font that lists itself is refused, so a caller stepping to the descendant does not land on
    // the same dictionary again.
    if (first.type() != ObjectType::Dictionary || first.sameObject(dictionary_))
        return std::nullopt;
    return Font(first);
}

bool Font::isEmbedded() const {
    if (subtype() == "Type3" || hasFontFile(descriptor())) // a Type 3 font's glyphs are content streams
        return true;
    // Only one level down is searched, so fonts that refer to each other cannot cause endless
    // recursion.
    const std::optional<Font> child = descendant();
    return child && hasFontFile(child->descriptor());
}

} // namespace pdflib
