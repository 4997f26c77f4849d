#include "engine/images/PNGMetadataLimits.h"

#include <cstring>

#include <png.h>

#include "engine/images/MetadataBudget.h"

void limitPNGMetadata(png_struct_def* png) {
    png_set_chunk_malloc_max(png, MetadataBudget::kMaxBytes);
    png_set_chunk_cache_max(png, MetadataBudget::kMaxChunks);
}

namespace {

constexpr png_uint_32 kProfileChunk = png_uint_32('i') << 24 | png_uint_32('C') << 16 | png_uint_32('C') << 8 | 'P';

} // namespace

bool isProfileOverLimit(png_struct_def* png, const char* warning) {
    // libpng's own words for a profile whose declared length passes the chunk limit.
    return png_get_io_chunk_type(png) == kProfileChunk && warning != nullptr &&
           std::strstr(warning, "exceeds application limits") != nullptr;
}
