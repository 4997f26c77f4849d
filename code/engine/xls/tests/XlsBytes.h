// Hand-made workbook streams for the tests: BIFF records, OBJ sub-records and the Office drawing
// of a sheet.
#pragma once

#include <cstdint>
#include <string>

namespace xlstest {

inline std::string u16(std::uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
inline std::string u32(std::uint32_t v) { return u16(std::uint16_t(v)) + u16(std::uint16_t(v >> 16)); }

inline std::string rec(std::uint16_t type, const std::string& data) { return u16(type) + u16(std::uint16_t(data.size())) + data; }
inline std::string bof() { return rec(0x0809, u16(0x0600) + u16(0x0010) + std::string(12, '\0')); }
inline std::string eof() { return rec(0x000A, ""); }
inline std::string boundsheet(std::uint32_t position) { return rec(0x0085, u32(position) + u16(0) + std::string(1, '\x01') + "S"); }

// An Office drawing record: version and instance, type, body.
inline std::string odr(std::uint16_t verInst, std::uint16_t type, const std::string& body) {
    return u16(verInst) + u16(type) + u32(std::uint32_t(body.size())) + body;
}
inline std::string container(std::uint16_t type, const std::string& body) { return odr(0x000F, type, body); }

// One shape: FSP, an empty property table, a ClientAnchor over B1:D1, an empty ClientData.
inline std::string shape(std::uint32_t id) {
    const std::string anchor = u16(0) + u16(1) + u16(512) + u16(0) + u16(128) + u16(3) + u16(256) + u16(0) + u16(192);
    return container(0xF004, odr(0x0002 | (75 << 4), 0xF00A, u32(id) + u32(0xA00)) + odr(0x0003, 0xF00B, "") +
                                 odr(0x0000, 0xF010, anchor) + odr(0x0000, 0xF011, ""));
}

// OBJ sub-records.
inline std::string sub(std::uint16_t ft, const std::string& body) { return u16(ft) + u16(std::uint16_t(body.size())) + body; }
inline std::string ftCmo() { return sub(0x15, u16(8) + u16(1) + u16(0x6011) + std::string(12, '\0')); }
// An embedded object's OBJ: ftCmo, ftCf, ftPioGrbit, ftPictFmla naming storage id, ftEnd.
inline std::string objData(std::uint32_t id, const std::string& progId, std::uint16_t pioFlags = 0x0002) {
    std::string formula = u16(5) + u32(0) + std::string(1, '\x02') + u16(std::uint16_t(progId.size())) + progId;
    formula += std::string((32 - formula.size() % 4) % 4, '\0');
    return ftCmo() + sub(0x07, u16(0xFFFF)) + sub(0x08, u16(pioFlags)) + sub(0x09, formula + u32(id)) + sub(0x00, "");
}

// A text box's TXO: its text length and the size of its formatting runs.
inline std::string txo(std::uint16_t textLength, std::uint16_t runsSize) {
    return rec(0x01B6, u16(0x0212) + u16(0) + std::string(6, '\0') + u16(textLength) + u16(runsSize) + u16(0) + u16(0));
}

} // namespace xlstest
