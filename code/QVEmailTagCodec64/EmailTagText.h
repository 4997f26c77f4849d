#pragma once

#include "QVEmailTagCodec64/QVEmailTagCodec64.h"

#include <cstddef>
#include <string>

namespace qvemailtag {

// The record's tag: compact UTF-8 JSON with "V", "LO", "HCR", "P" and one NUL
// byte at the end. Empty when the tag cannot be built.
std::string buildEmailTagText(const EmailTagInfo& info);

// The current form: UTF-8 JSON up to the first NUL (or the end). Fills info
// (starting from the not-set values) and returns true only when a tag with a
// valid time was read.
bool parseEmailTagText(const unsigned char* data, std::size_t length, EmailTagInfo& info);

// The older form: UTF-16LE JSON with "Version", "LastModifiedByOptimiser" and
// maybe "HiddenContentRemoved". Same contract as parseEmailTagText.
bool parseLegacyEmailTag(const unsigned char* data, std::size_t length, EmailTagInfo& info);

// A record with the values that mean "no tag read".
EmailTagInfo notSetEmailTag();

} // namespace qvemailtag
