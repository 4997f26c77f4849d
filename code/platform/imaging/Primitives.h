// Row-wise operations on 8-bit pixel views. Each works on whole rows with no per-pixel dispatch;
// sizes come from the source view and the destination must be at least as large. Source and
// destination must not overlap unless an operation says it works in place.
#pragma once

#include <cstdint>

#include "platform/imaging/Image.h"

namespace imaging {

// Copies src (its width x height) into the top-left corner of dst; same channel count.
Status copy(ConstView src, View dst);

// 1 channel (grey to grey, grey, grey) or 3 channels into 4, with a constant fourth channel.
Status widen(ConstView src, View dst, std::uint8_t fourth);
// 4 channels into their first 3, or into their first 1.
Status narrow(ConstView src, View dst);

enum class Compare { equal, notEqual };
// mask (1 channel) = 255 where the pixel compares to value (src.channels bytes) as asked, else 0.
Status compareConstant(ConstView src, const std::uint8_t* value, Compare op, View mask);
// Writes the 1-channel plane into channel `channel` of dst, leaving its other channels alone.
Status setChannel(ConstView plane, View dst, int channel);
// True when channel `channel` of every pixel equals value (false for a bad view).
bool channelEquals(ConstView src, int channel, std::uint8_t value);

// dst channel c = src channel order[c], for 3- or 4-channel views (order has that many entries).
Status swapChannels(ConstView src, View dst, const int* order);
// The same in place.
Status swapChannels(View image, const int* order);

// trunc(factor x length): the output length of a resize by that factor.
int scaledLength(int length, double factor);

// Super-sampling (area averaging) resize of the whole source. Output pixel x covers source
// [x / xFactor, (x + 1) / xFactor) and takes the area-weighted mean of what it covers, rounded to
// nearest; the same vertically. The result is trunc(xFactor x src.width) by
// trunc(yFactor x src.height), clipped to dst's size. A factor of exactly 1 copies that axis.
// Factors must be positive and finite; 1, 3 or 4 channels, equal in both views.
Status resizeSuper(ConstView src, View dst, double xFactor, double yFactor);

} // namespace imaging
