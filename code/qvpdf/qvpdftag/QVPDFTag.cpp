/*
 * Converts between the tag's text and the fields, and moves that text in and out of a file.
 * Reading opens the document, takes the text, splits it at its two hyphens and parses version,
 * settings and size in that order, straight into the members. Writing builds the text from the
 * members, stores it through the metadata writer and saves to the same path. After a failed read
 * the members can mix new and old values, so callers should use them only after true.
 */
#include "qvpdf/qvpdftag/QVPDFTag.h"

#include <charconv>
#include <vector>

#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"
#include "qvpdf/qvpdftag/QVPDFMetadataReader.h"
#include "qvpdf/qvpdftag/QVPDFMetadataWriter.h"
#include "utils/ByteString.h"

namespace {

// A decimal number of digits only; none for an empty text or one beyond the type's range.
template <class Number> bool parseDigits(std::string_view text, Number& value) {
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: from_chars stops quietly at the first character it cannot use, so
    // "12a" gives 12 with the end short of the text.
    return error == std::errc() && end == text.data() + text.size();
}

bool allDigits(std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

bool QVPDFTag::readTag(const std::u16string& path) {
    std::string text;
    if (!readTagText(path, text))
        return false;
    const std::size_t first = text.find('-');
    // Without a first hyphen the second becomes npos too, so the next test covers both cases.
    const std::size_t second = first == std::string::npos ? first : text.find('-', first + 1);
    if (second == std::string::npos || text.find('-', second + 1) != std::string::npos)
        return false;
    const std::string_view all(text);
    // In "D9.1.4-359600-123456" the hyphens are at 6 and 13, so the settings are the 13 - 6 - 1 =
    // 6 characters from 7 on.
    if (!parseVersion(all.substr(0, first)) || !parseSettings(all.substr(first + 1, second - first - 1)))
        return false;
    // An empty size counts as digits only and reads as 0.
    const std::string_view size = all.substr(second + 1);
    if (size.empty()) {
        fileSize = 0;
        return true;
    }
    return allDigits(size) && parseDigits(size, fileSize);
}

bool QVPDFTag::writeTag(const std::u16string& path) {
    return storeTagText(path, tagText());
}

std::string QVPDFTag::tagText() const {
    // Quality 5, 150 ppi, JPEG conversion and resizing give 0x20 + 0x10 + 5 = 0x35, then 150 =
    // 0x96 and 0x00, low byte first: "359600". Only the low 4 bits of the quality and the low 16
    // of the ppi are kept.
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>((settings.deletePrivateAppData ? 0x40 : 0) |
                                                             (settings.allowJPEGConversion ? 0x20 : 0) |
                                                             (settings.allowResizing ? 0x10 : 0) |
                                                             (settings.jpegQuality & 0x0F)),
                                   static_cast<std::uint8_t>(settings.targetPpi & 0xFF),
                                   static_cast<std::uint8_t>((settings.targetPpi >> 8) & 0xFF)};
    const std::u16string hex = qvutils::ByteString(bytes, sizeof bytes).toHex();
    return (version.serverEdition ? "S" : "D") + std::to_string(version.major) + "." +
           std::to_string(version.minor) + "." + std::to_string(version.build) + "-" +
           std::string(hex.begin(), hex.end()) + "-" + std::to_string(fileSize);
}

bool QVPDFTag::parseVersion(std::string_view text) {
    if (text.empty() || (text[0] != 'D' && text[0] != 'S'))
        return false;
    std::vector<int> numbers;
    std::string digits;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c == '.') {
            int number = 0;
            // A dot must have digits before it and something after it, so "D9.1." and "D9..4"
            // fail.
            if (i + 1 == text.size() || !parseDigits(digits, number))
                return false;
            numbers.push_back(number);
            digits.clear();
        } // any other character is passed over
    }
    // The last number has no dot to end it and is taken here; with no digits left it is 0, so
    // "D9.1.x" gives build 0.
    int last = 0;
    if (!digits.empty() && !parseDigits(digits, last))
        return false;
    numbers.push_back(last);
    if (numbers.size() != 3)
        return false;
    version = {numbers[0], numbers[1], numbers[2], text[0] == 'S'};
    return true;
}

bool QVPDFTag::parseSettings(std::string_view text) {
    const qvutils::ByteString bytes = qvutils::ByteString::fromHex(std::u16string(text.begin(), text.end()));
    // This check also makes the three index accesses below valid.
    if (bytes.size() != 3)
        return false;
    settings.jpegQuality = bytes[0] & 0x0F;
    settings.allowResizing = (bytes[0] & 0x10) != 0;
    settings.allowJPEGConversion = (bytes[0] & 0x20) != 0;
    settings.deletePrivateAppData = (bytes[0] & 0x40) != 0;
    // Bytes 04 and 01 give 4 + 256 * 1 = 260, the reverse of the split in tagText().
    settings.targetPpi = bytes[1] + 256 * bytes[2];
    return true;
}

bool QVPDFTag::readTagText(const std::u16string& path, std::string& text) {
    std::unique_ptr<pdflib::Document> document = open(path);
    if (!document)
        return false;
    text = QVPDFMetadataReader(*document).read();
    return !text.empty();
}

bool QVPDFTag::storeTagText(const std::u16string& path, const std::string& text) {
    std::unique_ptr<pdflib::Document> document = open(path);
    if (!document)
        return false;
    if (!QVPDFMetadataWriter(*document).write(kTagNamespace, kTagKey, text))
        return false; // closed unsaved
    try {
        // The metadata writer turns library errors into false by itself; saving needs its own
        // guard.
        return save(*document, path, document->isLinearized(), false);
    } catch (const pdflib::Error&) {
        return false;
    }
}
