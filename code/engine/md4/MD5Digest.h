// The MD5 message digest of RFC 1321. The PDF image finder recognises images with identical
// samples by the MD5 of their samples.
#pragma once

#include <string_view>

#include "engine/md4/BlockDigest.h"
#include "utils/ByteString.h"

class MD5Digest : public BlockDigest {
public:
    // The 16-byte digest of the bytes.
    static qvutils::ByteString of(std::string_view bytes);

protected:
    void transform(const std::uint8_t block[64]) override;
};
