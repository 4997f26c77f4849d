// Decodes arbitrary bytes as an e-mail tag; a decoded tag must encode again
// and decode to the same record.
#include "QVEmailTagCodec64/QVEmailTagCodec64.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT_MAX)
        return 0;
    // A copy of exactly `size` bytes, so that reading past the end is caught.
    std::vector<unsigned char> input(data, data + size);
    EmailTagInfo info;
    std::memset(&info, 0x5A, sizeof info);
    if (!DecodeEmailTag(input.data(), static_cast<int>(size), &info))
        return 0;
    const int length = EncodeEmailTag(&info, nullptr, 0);
    if (length <= 0)
        std::abort();
    std::vector<unsigned char> tag(static_cast<size_t>(length));
    if (EncodeEmailTag(&info, tag.data(), length) != length)
        std::abort();
    EmailTagInfo again;
    if (!DecodeEmailTag(tag.data(), length, &again) || std::memcmp(&again, &info, sizeof info) != 0)
        std::abort();
    return 0;
}
