// The colours of the lists (red, green, blue); under high contrast the views take the desktop's
// colours where the lists name one.
#pragma once

#include <cstdint>

struct ReportColor {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// A selected row's fill and the background of a list while files are dragged over it.
inline constexpr ReportColor kSelectionFill{229, 243, 255};
// A selected row's lines and the frame of an empty list while files are dragged over it.
inline constexpr ReportColor kSelectionBorder{165, 214, 255};
// A selected row's fill and lines while the list does not have the focus: what the buttons and
// menus act on stays marked.
inline constexpr ReportColor kUnfocusedSelectionFill{230, 230, 230};
inline constexpr ReportColor kUnfocusedSelectionBorder{195, 195, 195};
inline constexpr ReportColor kEmptyListHint{100, 100, 100};
inline constexpr ReportColor kLineUnderRows{210, 210, 210};
