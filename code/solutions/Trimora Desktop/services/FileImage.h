// A picture of a file as the lists show it left of its name: one of the program's own icons, an
// icon of the desktop's icon theme, or a thumbnail of the file's content. Immutable once made,
// held through shared pointers by the icon cache and the cells that draw it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FileImage {
    enum class Kind { ProgramIcon, ThemeIcon, Thumbnail };

    Kind kind = Kind::ProgramIcon;
    int programIcon = 0;      // ProgramIcon: its resource id
    std::u16string themeIcon; // ThemeIcon: its name in the desktop's icon theme
    // Thumbnail: width x height pixels, rows top down, each 0xAARRGGBB with the colours already
    // multiplied by the alpha.
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
