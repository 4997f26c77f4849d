// Names of the messages one instance of the program sends another or itself; a second instance
// and the running one agree on a message by its name alone. Three have no dash before the brace.
#pragma once

#include <array>
#include <string_view>

inline constexpr std::u16string_view UWM_ARE_YOU_ME = u"UWM_ARE_YOU_ME-{501273A0-C01E-11DB-9F3D-005056C00008}";
inline constexpr std::u16string_view UWM_ADDFILES = u"UWM_ADDFILES-{501273A2-C01E-11DB-9F3D-005056C00008}";
inline constexpr std::u16string_view UWM_INITIALISE = u"UWM_INITIALISE-{501273A3-C01E-11DB-9F3D-005056C00008}";
inline constexpr std::u16string_view ID_UWM_PROGRESS_DLG_INITIALISE =
    u"ID_UWM_PROGRESS_DLG_INITIALISE-{501273A7-C01E-11DB-9F3D-005056C00008}";
inline constexpr std::u16string_view ID_UWM_PROGRESS_DLG_OPTIMIZE =
    u"ID_UWM_PROGRESS_DLG_OPTIMIZE-{501273A8-C01E-11DB-9F3D-005056C00008}";
inline constexpr std::u16string_view ID_UWM_PROGRESS_DLG_ZIP = u"ID_UWM_PROGRESS_DLG_ZIP-{501273A9-C01E-11DB-9F3D-005056C00008}";
inline constexpr std::u16string_view ID_UWM_PROGRESS_DLG_INIT_ZIP =
    u"ID_UWM_PROGRESS_DLG_INIT_ZIP{501273AA-C01E-11DB-9F3D-005056C00008}";
inline constexpr std::u16string_view ID_UWM_PROGRESS_START_PROCESSING =
    u"ID_UWM_PROGRESS_START_PROCESSING{501273AB-C01E-11DB-9F3D-005056C00008}";
inline constexpr std::u16string_view ID_UWM_PROGRESS_STOP_PROCESSING =
    u"ID_UWM_PROGRESS_STOP_PROCESSING{501273AC-C01E-11DB-9F3D-005056C00008}";
inline constexpr std::u16string_view TASKBAR_BUTTON_CREATED = u"TaskbarButtonCreated";
inline constexpr std::u16string_view RECALCULATE_COLUMNS = u"RecalculateColumns";

inline constexpr std::array<std::u16string_view, 11> registeredMessageNames{
    UWM_ARE_YOU_ME, UWM_ADDFILES, UWM_INITIALISE, ID_UWM_PROGRESS_DLG_INITIALISE, ID_UWM_PROGRESS_DLG_OPTIMIZE,
    ID_UWM_PROGRESS_DLG_ZIP, ID_UWM_PROGRESS_DLG_INIT_ZIP, ID_UWM_PROGRESS_START_PROCESSING,
    ID_UWM_PROGRESS_STOP_PROCESSING, TASKBAR_BUTTON_CREATED, RECALCULATE_COLUMNS,
};
