// Byte and text layouts of the Office optimisation tag.
//
// 97-2003 documents keep an item list (the property "QVTAG"): per item one type byte, one length
// byte n, then n data bytes. Type 0 (8 bytes) is the size, little-endian; type 1 (2 bytes) the
// version: (major << 4 | minor & 0x0F), (build << 4 | server edition); type 2 (7 bytes) the
// settings. Other types are kept as they were read. "QVTAG2" holds the same bytes as lower-case
// hexadecimal text.
//
// The settings bytes (both forms): byte 0 = bit 7 allowJPEGConversion, bit 6 allowResizing, bit 5
// deleteCroppedAreas, bit 4 flattenEmbeddedObjects, bits 0-3 jpegQualityLevel; then screenWidth,
// screenHeight and documentDotsPerInch as unsigned 16-bit little-endian numbers.
//
// Open XML packages keep three texts: "TrimoraVersion" ("D9.1.4", S for the server edition),
// "TrimoraLastOptimized" (decimal) and "TrimoraSettings" (14 upper-case hexadecimal digits).
//
// Decoders take outside data: they never fail, a text or list that does not decode gives nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tags/IFileTag.h"

namespace tagcodec {

enum : std::uint8_t { kSizeItem = 0, kVersionItem = 1, kSettingsItem = 2 };

struct Item {
    std::uint8_t type = 0;
    std::string data;

    friend bool operator==(const Item&, const Item&) = default;
};

struct Contents {
    std::optional<IFileTag::LastOptimizedSize> size;
    std::optional<IFileTag::VersionInfo> version;
    std::optional<IFileTag::SettingsInfo> settings;
    std::vector<Item> unknown; // in the order read
};

std::string settingsBytes(const IFileTag::SettingsInfo& settings);
IFileTag::SettingsInfo settingsFromBytes(std::string_view bytes); // exactly 7 bytes
std::string versionBytes(const IFileTag::VersionInfo& version);
IFileTag::VersionInfo versionFromBytes(std::string_view bytes);   // exactly 2 bytes

// The item list: size, version, settings (each when present), then the unknown items.
std::string buildItems(const Contents& contents);
// Walks the list while two bytes remain; an item longer than what remains ends the walk, so a
// damaged list keeps the items before the damage. Known types of a wrong length are dropped.
Contents parseItems(std::string_view bytes);

// Two hexadecimal digits per byte, no separators.
std::string hexText(std::string_view bytes, bool upperCase);
// Pairs of hexadecimal digits (either case); an odd length or any pair that is not two hexadecimal
// digits gives nothing at all.
std::string decodeHexStrict(std::string_view text);
// Pairs of hexadecimal digits (either case) up to the first other character; a lone last digit is
// dropped.
std::string decodeHexLenient(std::u16string_view text);

std::u16string versionText(const IFileTag::VersionInfo& version);
// D or S, then exactly three decimal numbers between dots (see the source for the fine print).
std::optional<IFileTag::VersionInfo> parseVersionText(std::u16string_view text);
std::u16string sizeText(std::int64_t size);
// Decimal digits only (empty reads as 0); a number beyond 64 bits gives nothing.
std::optional<std::int64_t> parseSizeText(std::u16string_view text);
std::u16string settingsText(const IFileTag::SettingsInfo& settings);
// Valid only as exactly 7 bytes.
std::optional<IFileTag::SettingsInfo> parseSettingsText(std::u16string_view text);

} // namespace tagcodec
