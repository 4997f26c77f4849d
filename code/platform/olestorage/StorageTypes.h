// Values and records of structured storage as callers of compound files know them: the STGM_*
// mode flags, STGC_* commit flags, STG_E_* results (their Windows values) and the STATSTG-like
// element description.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/os/Win32Error.h"

namespace olestorage {

using HRESULT = os::HRESULT;
using os::S_FALSE;
using os::S_OK;

// Access, sharing and creation flags (combinable as on Windows).
inline constexpr std::uint32_t STGM_READ = 0x00000000;
inline constexpr std::uint32_t STGM_WRITE = 0x00000001;
inline constexpr std::uint32_t STGM_READWRITE = 0x00000002;
inline constexpr std::uint32_t STGM_SHARE_DENY_NONE = 0x00000040;
inline constexpr std::uint32_t STGM_SHARE_DENY_READ = 0x00000030;
inline constexpr std::uint32_t STGM_SHARE_DENY_WRITE = 0x00000020;
inline constexpr std::uint32_t STGM_SHARE_EXCLUSIVE = 0x00000010;
inline constexpr std::uint32_t STGM_CREATE = 0x00001000;
inline constexpr std::uint32_t STGM_DIRECT = 0x00000000;

inline constexpr std::uint32_t STGC_DEFAULT = 0;
inline constexpr std::uint32_t STGC_CONSOLIDATE = 8;

constexpr HRESULT stgError(std::uint32_t code) { return static_cast<HRESULT>(0x80030000u | code); }
inline constexpr HRESULT STG_E_INVALIDFUNCTION = stgError(0x0001);
inline constexpr HRESULT STG_E_FILENOTFOUND = stgError(0x0002);
inline constexpr HRESULT STG_E_PATHNOTFOUND = stgError(0x0003);
inline constexpr HRESULT STG_E_TOOMANYOPENFILES = stgError(0x0004);
inline constexpr HRESULT STG_E_ACCESSDENIED = stgError(0x0005);
inline constexpr HRESULT STG_E_INVALIDHANDLE = stgError(0x0006);
inline constexpr HRESULT STG_E_INSUFFICIENTMEMORY = stgError(0x0008);
inline constexpr HRESULT STG_E_INVALIDPOINTER = stgError(0x0009);
inline constexpr HRESULT STG_E_NOMOREFILES = stgError(0x0012);
inline constexpr HRESULT STG_E_SEEKERROR = stgError(0x0019);
inline constexpr HRESULT STG_E_WRITEFAULT = stgError(0x001D);
inline constexpr HRESULT STG_E_READFAULT = stgError(0x001E);
inline constexpr HRESULT STG_E_SHAREVIOLATION = stgError(0x0020);
inline constexpr HRESULT STG_E_LOCKVIOLATION = stgError(0x0021);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = stgError(0x0050);
inline constexpr HRESULT STG_E_INVALIDPARAMETER = stgError(0x0057);
inline constexpr HRESULT STG_E_MEDIUMFULL = stgError(0x0070);
inline constexpr HRESULT STG_E_INVALIDHEADER = stgError(0x00FB);
inline constexpr HRESULT STG_E_INVALIDNAME = stgError(0x00FC);
inline constexpr HRESULT STG_E_UNKNOWN = stgError(0x00FD);
inline constexpr HRESULT STG_E_INVALIDFLAG = stgError(0x00FF);
inline constexpr HRESULT STG_E_REVERTED = stgError(0x0102);
inline constexpr HRESULT STG_E_DOCFILECORRUPT = stgError(0x0109);
inline constexpr HRESULT STG_E_DOCFILETOOLARGE = stgError(0x0111);

// A CLSID or FMTID in the byte order of the file (Data1-3 little-endian).
using Guid = std::array<std::uint8_t, 16>;

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; an all-zero GUID for malformed text.
Guid guidFromString(std::string_view text);

enum class ElementType : std::uint8_t { Storage = 1, Stream = 2, Root = 5 };

// One element as an enumeration or a stat call reports it. Times are FILETIME values
// (100-ns units since 1601).
struct StatInfo {
    std::u16string name;
    ElementType type = ElementType::Stream;
    std::uint64_t size = 0;
    Guid clsid{};
    std::uint32_t stateBits = 0;
    std::uint64_t created = 0;
    std::uint64_t modified = 0;
};

// Element names compare as the file format orders them: shorter names first, then by the
// upper-case form of each UTF-16 unit.
int compareNames(std::u16string_view a, std::u16string_view b);
bool sameName(std::u16string_view a, std::u16string_view b);

} // namespace olestorage
