// Texts the description of the running system is made from, and the help files' folder name.
#pragma once

#include <array>
#include <string_view>

inline constexpr std::array<std::u16string_view, 21> windowsVersionNames{
    u"Microsoft Windows Server 2012", u"Microsoft Windows 8", u"Microsoft Windows Server 2008 R2",
    u"Microsoft Windows 7", u"Microsoft Windows Server 2008", u"Microsoft Windows Vista",
    u"Microsoft Windows Server 2003 R2", u"Microsoft Windows Home Server", u"Microsoft Windows Server 2003",
    u"Microsoft Windows XP x64 Edition", u"Microsoft Windows XP", u"Microsoft Windows 2000",
    u"Microsoft Windows NT 4.0", u"Microsoft Windows Me", u"Microsoft Windows 98", u"Microsoft Windows 95",
    u"Microsoft Windows NT 3.51", u"Microsoft Win32s", u"Unknown",
    u" OSR2",  // appended to Windows 95
    u" SE",    // appended to Windows 98
};

inline constexpr std::u16string_view languageFolderName = u"lang";
