/*
 * Builds the font listing for the whole document in memory, then appends it to the output in one
 * go. Each page collects its lines in lines_, which pageFonts clears at the start and joins at the
 * end. A library error on any page therefore leaves the output untouched.
 */
#include "qvpdf/diagnostics/PDFFontsInfoLogger.h"

#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/Font.h"
#include "platform/pdflib/Page.h"

namespace {

constexpr std::size_t kMaxNameLength = 255; // the library's name buffer
constexpr std::size_t kSubsetTagLength = 7; // "ABCDEF+"

// "ABCDEF+Arial" passes. A bare "ABCDEF+" does not, since removing the tag would leave an empty
// name.
bool isSubsetName(const std::string& name) {
    if (name.size() <= kSubsetTagLength || name[kSubsetTagLength - 1] != '+')
        return false;
    for (std::size_t i = 0; i + 1 < kSubsetTagLength; ++i)
        if (name[i] < 'A' || name[i] > 'Z')
            return false;
    return true;
}

} // namespace

std::int64_t cosDictInteger(const pdflib::Object& dictionary, std::string_view key) {
    const pdflib::Object value = dictionary.get(key);
    return value.type() == pdflib::ObjectType::Integer ? value.integerValue() : 0;
}

bool PDFFontsInfoLogger::write(const pdflib::Document& document, const std::u16string& outputPath) {
    std::string text;
    try {
        const int pages = document.pageCount();
        for (int i = 0; i < pages; ++i)
            text += "Page: " + std::to_string(i + 1) + "\n" + pageFonts(document, i) + "\n";
    } catch (const pdflib::Error&) {
        return false;
    }
    if (!out_.openForAppend(outputPath))
        return false;
    out_.writeText(text);
    return out_.close();
}

std::string PDFFontsInfoLogger::pageFonts(const pdflib::Document& document, int pageIndex) {
    lines_.clear();
    for (const pdflib::Font& font : document.page(pageIndex).fonts())
        fontLine(font);
    std::string joined;
    for (const std::string& line : lines_)
        joined += line + "\n";
    // Drops the last line feed because write() adds its own after each page.
    if (!joined.empty())
        joined.pop_back();
    return joined;
}

void PDFFontsInfoLogger::fontLine(const pdflib::Font& font) {
    const bool embedded = font.isEmbedded();
    std::string name = font.name().substr(0, kMaxNameLength);
    const bool subset = isSubsetName(name);
    if (subset)
        name.erase(0, kSubsetTagLength);
    const std::string encoding = font.encodingName();
    // A field without a value still gets its separators, so a font that is not embedded shows a
    // run of blanks, not fewer fields.
    lines_.push_back(name + "  " + font.subtype() + "  " + (encoding.empty() ? "Custom-encoding" : encoding) + "  " +
                     (embedded ? "embedded" : "") + "  " + (subset ? "subset" : "") + "  " +
                     (embedded ? fontFileInfo(font) : ""));
}

std::string PDFFontsInfoLogger::fontFileInfo(const pdflib::Font& font, bool followDescendant) {
    const pdflib::Object descriptor = font.descriptor();
    if (descriptor.isNull()) {
        const std::optional<pdflib::Font> descendant = font.descendant();
        // The false passed on ends the search after one step, even if the descendant has no
        // descriptor either.
        return descendant && followDescendant ? fontFileInfo(*descendant, false) : std::string();
    }
    std::string info;
    for (const char* key : {"FontFile", "FontFile2", "FontFile3"}) {
        const pdflib::Object file = descriptor.get(key);
        if (file.isNull())
            continue;
        // Assigns and does not append: should a descriptor hold several of the keys, the last one
        // present replaces what was gathered before.
        info = key;
        const pdflib::Object dictionary = file.streamDictionary();
        if (dictionary.isNull())
            continue;
        for (const char* length : {"Length", "Length1", "Length2", "Length3"}) {
            // For FontFile2 the plain Length is left out, giving for example "FontFile2  Length1:
            // 5000".
            if (std::string_view(key) == "FontFile2" && std::string_view(length) == "Length")
                continue;
            if (const std::int64_t n = cosDictInteger(dictionary, length); n != 0)
                info += std::string("  ") + length + ": " + std::to_string(n);
        }
    }
    return info;
}
