// Picture settings of one file family of a profile; a plain value copied and compared whole.
#pragma once

#include <cstdint>

struct ImageSettings {
    std::int32_t jpegQuality = 7;       // JPEG quality level 1..9
    std::int32_t screenWidth = 1280;    // screen the pictures must still look right on
    std::int32_t screenHeight = 800;
    bool allowResizing = true;          // may be re-sampled down to the screen size
    bool allowJPEGConversion = true;    // may be re-encoded as JPEG

    // Every writer of a quality level goes through here: 0 and below become 1, 10 and above 9.
    void setJPEGQualityLevel(std::int32_t level) { jpegQuality = level < 1 ? 1 : level > 9 ? 9 : level; }

    friend bool operator==(const ImageSettings&, const ImageSettings&) = default;
};
