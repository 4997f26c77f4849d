#include "engine/images/MetadataBudget.h"

const std::u16string MetadataBudget::kTooManyChunks = u"More than 1000 metadata chunks in the picture";
const std::u16string MetadataBudget::kTooLarge = u"Picture metadata larger than 8 MB";

bool MetadataBudget::take(std::uint64_t bytes) {
    if (exceeded())
        return false;
    ++chunks_;
    bytes_ += bytes;
    if (chunks_ > kMaxChunks)
        refusal_ = kTooManyChunks;
    else if (bytes_ > kMaxBytes)
        refusal_ = kTooLarge;
    return !exceeded();
}
