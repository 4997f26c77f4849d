// The MD4 message digest of RFC 1320. Office 97-2003 drawings name each picture by the MD4 of its
// bytes.
#pragma once

#include "engine/md4/BlockDigest.h"

class MD4Digest : public BlockDigest {
protected:
    void transform(const std::uint8_t block[64]) override;
};
