/*
 * Adds up one picture's chunks and bytes and keeps the first refusal text, which doubles as the
 * exceeded flag and is what isRefusal compares with a failure's description.
 */
#include "engine/images/MetadataBudget.h"

#include "engine/errors/Exception.h"

const std::u16string MetadataBudget::kTooManyChunks = u"More than 1000 metadata chunks in the picture";
const std::u16string MetadataBudget::kTooLarge = u"Picture metadata larger than 8 MB";

bool MetadataBudget::take(std::uint64_t bytes) {
    if (exceeded())
        return false;
    ++chunks_;
    bytes_ += bytes;
    // The 1000th chunk still fits; the 1001st is refused, with this text even if the bytes are
    // over too.
    if (chunks_ > kMaxChunks)
        refusal_ = kTooManyChunks;
    else if (bytes_ > kMaxBytes)
        refusal_ = kTooLarge;
    return !exceeded();
}

bool MetadataBudget::isRefusal(const Exception& failure) {
    if (!failure.getDetail())
        return false;
    const std::u16string text = failure.getDetail()->getDescription();
    return text == kTooManyChunks || text == kTooLarge;
}
