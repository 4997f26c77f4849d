/*
 * Implements the simple pixel operations as loops over rows. Each Status operation first validates
 * its views through checkPair(), then its own channel and argument rules, and writes nothing until
 * all checks have passed. Loops advance by the source's width and height and reach each row
 * through the view's stride, so padding and any larger part of the destination stay untouched. No
 * state is kept between calls.
 */
#include "platform/imaging/Primitives.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace imaging {

namespace {

bool validChannels(int c) {
    return c == 1 || c == 3 || c == 4;
}

// The order of the tests decides which Status a view with several problems reports. Later code
// relies on the result: positive sizes, 1, 3 or 4 channels, and a stride that holds a full row,
// which also rules out negative strides.
Status checkView(const ConstView& v) {
    if (v.data == nullptr)
        return Status::nullBuffer;
    if (v.width <= 0 || v.height <= 0)
        return Status::badSize;
    if (!validChannels(v.channels))
        return Status::badChannels;
    if (v.stride < v.width * v.channels)
        return Status::badSize;
    return Status::ok;
}

// Source checked, destination checked and at least as large as the source.
Status checkPair(const ConstView& src, const View& dst) {
    if (Status s = checkView(src); s != Status::ok)
        return s;
    if (Status s = checkView(dst); s != Status::ok)
        return s;
    // Channel counts are not compared here, because widen, narrow and the mask operations need
    // them to differ.
    if (dst.width < src.width || dst.height < src.height)
        return Status::badSize;
    return Status::ok;
}

template <int C> void swapRows(const ConstView& src, const View& dst, const int* order) {
    for (int y = 0; y < src.height; ++y) {
        const std::uint8_t* s = src.row(y);
        std::uint8_t* d = dst.row(y);
        for (int x = 0; x < src.width; ++x, s += C, d += C) {
            // The temporary pixel is what permits in-place use: with order {2, 1, 0}, writing d[0]
            // directly would destroy the s[0] that d[2] still needs.
            std::uint8_t pixel[C];
            for (int c = 0; c < C; ++c)
                pixel[c] = s[order[c]];
            for (int c = 0; c < C; ++c)
                d[c] = pixel[c];
        }
    }
}

} // namespace

Status copy(ConstView src, View dst) {
    if (Status s = checkPair(src, dst); s != Status::ok)
        return s;
    if (src.channels != dst.channels)
        return Status::badChannels;
    // Only the pixels are copied, not stride bytes, since the two views may have different
    // strides.
    const std::size_t bytes = static_cast<std::size_t>(src.width) * src.channels;
    for (int y = 0; y < src.height; ++y)
        std::memcpy(dst.row(y), src.row(y), bytes);
    return Status::ok;
}

Status widen(ConstView src, View dst, std::uint8_t fourth) {
    if (Status s = checkPair(src, dst); s != Status::ok)
        return s;
    // checkPair() has limited the source to 1, 3 or 4 channels, so past this test it has 1 or 3,
    // and the else branch below can assume 3.
    if (dst.channels != 4 || src.channels == 4)
        return Status::badChannels;
    for (int y = 0; y < src.height; ++y) {
        const std::uint8_t* s = src.row(y);
        std::uint8_t* d = dst.row(y);
        if (src.channels == 1) {
            for (int x = 0; x < src.width; ++x, d += 4) {
                d[0] = d[1] = d[2] = s[x];
                d[3] = fourth;
            }
        } else {
            for (int x = 0; x < src.width; ++x, s += 3, d += 4) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = fourth;
            }
        }
    }
    return Status::ok;
}

Status narrow(ConstView src, View dst) {
    if (Status s = checkPair(src, dst); s != Status::ok)
        return s;
    if (src.channels != 4 || dst.channels == 4)
        return Status::badChannels;
    for (int y = 0; y < src.height; ++y) {
        const std::uint8_t* s = src.row(y);
        std::uint8_t* d = dst.row(y);
        if (dst.channels == 1) {
            // The single channel is the first sample as it stands, with no mix of the others; the
            // fourth is dropped in both branches.
            for (int x = 0; x < src.width; ++x, s += 4)
                d[x] = s[0];
        } else {
            for (int x = 0; x < src.width; ++x, s += 4, d += 3) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
    }
    return Status::ok;
}

Status compareConstant(ConstView src, const std::uint8_t* value, Compare op, View mask) {
    if (Status s = checkPair(src, mask); s != Status::ok)
        return s;
    if (mask.channels != 1)
        return Status::badChannels;
    if (value == nullptr)
        return Status::badArgument;
    // Choosing both outcomes up front keeps the operation out of the loops: equal gives 255 and 0,
    // notEqual gives 0 and 255.
    const std::uint8_t hit = op == Compare::equal ? 255 : 0;
    const std::uint8_t miss = 255 - hit;
    const int c = src.channels;
    for (int y = 0; y < src.height; ++y) {
        const std::uint8_t* s = src.row(y);
        std::uint8_t* m = mask.row(y);
        if (c == 1) {
            for (int x = 0; x < src.width; ++x)
                m[x] = s[x] == value[0] ? hit : miss;
        } else {
            for (int x = 0; x < src.width; ++x, s += c)
                m[x] = std::memcmp(s, value, static_cast<std::size_t>(c)) == 0 ? hit : miss;
        }
    }
    return Status::ok;
}

Status setChannel(ConstView plane, View dst, int channel) {
    if (Status s = checkPair(plane, dst); s != Status::ok)
        return s;
    if (plane.channels != 1)
        return Status::badChannels;
    if (channel < 0 || channel >= dst.channels)
        return Status::badArgument;
    const int c = dst.channels;
    for (int y = 0; y < plane.height; ++y) {
        const std::uint8_t* s = plane.row(y);
        // Starting at the channel's own offset and stepping by whole pixels touches one sample per
        // pixel.
        std::uint8_t* d = dst.row(y) + channel;
        for (int x = 0; x < plane.width; ++x, d += c)
            *d = s[x];
    }
    return Status::ok;
}

// Works row by row: XOR gives zero only for equal samples, and OR gathers the differences, so one
// test per row is enough. A bad channel index also gives false.
bool channelEquals(ConstView src, int channel, std::uint8_t value) {
    if (checkView(src) != Status::ok || channel < 0 || channel >= src.channels)
        return false;
    const int c = src.channels;
    for (int y = 0; y < src.height; ++y) {
        const std::uint8_t* s = src.row(y) + channel;
        // No early exit inside the row: the loop stays branch-free and vectorises.
        unsigned differ = 0;
        for (int x = 0; x < src.width; ++x)
            differ |= static_cast<unsigned>(s[static_cast<std::ptrdiff_t>(x) * c] ^ value);
        if (differ != 0)
            return false;
    }
    return true;
}

Status swapChannels(ConstView src, View dst, const int* order) {
    if (Status s = checkPair(src, dst); s != Status::ok)
        return s;
    if (src.channels != dst.channels || src.channels == 1)
        return Status::badChannels;
    if (order == nullptr)
        return Status::badArgument;
    // Entries index straight into each pixel, so they are checked before the loops. Repeats are
    // accepted: {0, 0, 0} spreads the first channel over all three.
    for (int c = 0; c < src.channels; ++c)
        if (order[c] < 0 || order[c] >= src.channels)
            return Status::badArgument;
    // Each pixel is read whole before it is written, so src == dst is fine.
    if (src.channels == 3)
        swapRows<3>(src, dst, order);
    else
        swapRows<4>(src, dst, order);
    return Status::ok;
}

Status swapChannels(View image, const int* order) {
    return swapChannels(ConstView(image), image, order);
}

int scaledLength(int length, double factor) {
    const double scaled = std::trunc(factor * length);
    // Written as a negation so that NaN, which fails every comparison, gives 0 as negative results
    // do.
    if (!(scaled >= 0.0))
        return 0;
    // The limit is tested while the value is still a double, because converting one outside int's
    // range is undefined. For example, 7 at 0.5 gives 3.5 and then 3.
    return scaled > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                    : static_cast<int>(scaled);
}

} // namespace imaging
