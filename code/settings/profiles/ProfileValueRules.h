// The screen sizes a profile may name. Every reader of profile values (profile files, deployment,
// the editor) holds a stored size to this list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The 18 allowed sizes as "<width>x<height>", largest first.
const std::vector<std::u16string>& allowedScreenSizes();

// Whether the pair's text ("%dx%d") equals one of the allowed sizes.
bool isAllowedScreenSize(std::int32_t width, std::int32_t height);
