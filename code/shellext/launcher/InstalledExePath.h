// Where the integrations find the installed desktop program.
#pragma once

#include <string>
#include <string_view>

// Written by the installer (cmake --install writes the machine value); the integrations only read it.
inline constexpr std::u16string_view installerKeyPath = u"Software\\Alderwyn\\Installer\\Trimora9.0";
inline constexpr std::u16string_view installerExePathValue = u"EXEPath";

// The desktop program's path from "EXEPath" of the installer key, per user first, then for the
// machine. A hive decides when its value reads: REG_SZ or REG_EXPAND_SZ (used as it stands,
// never expanded), at most 1023 characters with a terminating NUL, or no bytes at all. An empty
// per-user value therefore decides too and gives the empty text: the launch must fail. When
// neither hive decides, a program running from the build tree gets the build tree's desktop
// program (for tests and developers); otherwise the result is empty.
std::u16string readInstalledExePath();
