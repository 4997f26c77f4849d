// libpng's side of MetadataBudget, for every reader of PNG files.
#pragma once

struct png_struct_def;

// No chunk is held or inflated beyond MetadataBudget::kMaxBytes, and at most
// MetadataBudget::kMaxChunks ancillary chunks are kept. libpng drops a text chunk past the limit
// by itself; a colour profile past it is reported through the warning below.
void limitPNGMetadata(png_struct_def* png);

// True for libpng's warning that it dropped a colour profile past that limit: the picture must then
// be refused, since without its profile it would show other colours.
bool isProfileOverLimit(png_struct_def* png, const char* warning);
