// Record types and shape property ids of the Office drawing format ([MS-ODRAW]) that the binary
// Office optimisers read or write.
#pragma once

#include <cstdint>

namespace odraw {

// Record types.
inline constexpr std::uint16_t kDggContainer = 0xF000;
inline constexpr std::uint16_t kBStoreContainer = 0xF001;
inline constexpr std::uint16_t kDgContainer = 0xF002;
inline constexpr std::uint16_t kSpgrContainer = 0xF003;
inline constexpr std::uint16_t kSpContainer = 0xF004;
inline constexpr std::uint16_t kFBSE = 0xF007;
inline constexpr std::uint16_t kFSPGR = 0xF009;
inline constexpr std::uint16_t kFSP = 0xF00A;
// buildShapes makes a shape from a record of this type alone; the secondary and tertiary tables
// below are read as neighbours of it.
inline constexpr std::uint16_t kFOPT = 0xF00B;
inline constexpr std::uint16_t kClientTextbox = 0xF00D;
inline constexpr std::uint16_t kChildAnchor = 0xF00F;
inline constexpr std::uint16_t kClientAnchor = 0xF010;
inline constexpr std::uint16_t kClientData = 0xF011;
// When it directly follows the FOPT, readNeighbours skips its body unread.
inline constexpr std::uint16_t kSecondaryFOPT = 0xF121;
// Looked for right after the FOPT, or after the secondary table, and searched for kMetroBlob.
inline constexpr std::uint16_t kTertiaryFOPT = 0xF122;

// BLIP record types.
inline constexpr std::uint16_t kBlipEMF = 0xF01A;
inline constexpr std::uint16_t kBlipWMF = 0xF01B;
inline constexpr std::uint16_t kBlipPICT = 0xF01C;
inline constexpr std::uint16_t kBlipJPEG = 0xF01D;
inline constexpr std::uint16_t kBlipPNG = 0xF01E;
inline constexpr std::uint16_t kBlipDIB = 0xF01F;
inline constexpr std::uint16_t kBlipTIFF = 0xF029;
inline constexpr std::uint16_t kBlipCMYKJPEG = 0xF02A;

// FSP flags.
inline constexpr std::uint32_t kFlagPatriarch = 0x4;
inline constexpr std::uint32_t kFlagOleShape = 0x10;

// Shape properties (bits 0-13 of a property word).
inline constexpr std::uint16_t kPropertyIdMask = 0x3FFF;
// The two flags share the word with the id: 0x4104 & 0x3FFF gives 0x0104, a pib entry with its
// BLIP-id flag set.
inline constexpr std::uint16_t kBlipIdFlag = 0x4000;
// With this bit the entry's value is a byte count, and the bytes lie after the last entry of the
// table.
inline constexpr std::uint16_t kComplexFlag = 0x8000;
inline constexpr std::uint16_t kRotation = 0x0004;
// The four crop ids are consecutive, and dropAddedCropProperty tests them as one range, 0x0100 to
// 0x0103.
inline constexpr std::uint16_t kCropFromTop = 0x0100;
inline constexpr std::uint16_t kCropFromBottom = 0x0101;
inline constexpr std::uint16_t kCropFromLeft = 0x0102;
inline constexpr std::uint16_t kCropFromRight = 0x0103;
inline constexpr std::uint16_t kPib = 0x0104;
inline constexpr std::uint16_t kPictureTransparent = 0x0107;
inline constexpr std::uint16_t kPictureId = 0x010B;
inline constexpr std::uint16_t kFillType = 0x0180;
inline constexpr std::uint16_t kFillBlip = 0x0186;
inline constexpr std::uint16_t kFillDztype = 0x0195;
inline constexpr std::uint16_t kMetroBlob = 0x03A9;

// The fillType value that lets blipIndex take a later kFillBlip as the shape's picture.
inline constexpr std::uint32_t kFillTypePicture = 3;
inline constexpr std::uint32_t kFillDztypeFixedAspect = 8;

} // namespace odraw
