// What reading one picture's metadata may cost. Hostile pictures carry metadata that inflates far
// beyond the file (a 1 GB text chunk in 1 MB) or comes in so many pieces that reading them takes
// seconds. Every reader of a picture (the decoders, the PNG quantiser) counts the metadata chunks
// or segments it meets, and the bytes it holds or inflates for them, into one budget per picture;
// past either cap the picture is refused with the budget's text, so it stays as it is.
#pragma once

#include <cstdint>
#include <string>

class Exception;

class MetadataBudget {
public:
    static constexpr std::uint32_t kMaxChunks = 1000;
    static constexpr std::uint64_t kMaxBytes = std::uint64_t(8) << 20;

    // Counts one chunk or segment that holds or inflates to `bytes` bytes; false once the picture
    // is past either cap (and from then on).
    bool take(std::uint64_t bytes);
    bool exceeded() const { return !refusal_.empty(); }
    // Why the picture is refused; empty while it is within the caps.
    const std::u16string& refusal() const { return refusal_; }

    static const std::u16string kTooManyChunks;
    static const std::u16string kTooLarge;
    // The failure is a picture refused with one of the texts above.
    static bool isRefusal(const Exception& failure);

private:
    std::uint32_t chunks_ = 0;
    std::uint64_t bytes_ = 0;
    std::u16string refusal_;
};
