// Hand-made records for the tests of the record layer, the PowerPoint records and the Office
// drawing records: bytes built as the files hold them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace recordtest {

inline std::string u16le(std::uint16_t v) {
    return {char(v & 0xFF), char(v >> 8)};
}
inline std::string u32le(std::uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 0xFF);
    return s;
}

inline std::string header(std::uint16_t version, std::uint16_t instance, std::uint16_t type,
                          std::uint32_t length) {
    return u16le(static_cast<std::uint16_t>(version | (instance << 4))) + u16le(type) + u32le(length);
}

// An atom with its body.
inline std::string atom(std::uint16_t type, const std::string& body, std::uint16_t instance = 0,
                        std::uint16_t version = 0) {
    return header(version, instance, type, static_cast<std::uint32_t>(body.size())) + body;
}

// A container (version 0xF) around its children.
inline std::string container(std::uint16_t type, std::initializer_list<std::string> children,
                             std::uint16_t instance = 0) {
    std::string body;
    for (const std::string& c : children)
        body += c;
    return header(0xF, instance, type, static_cast<std::uint32_t>(body.size())) + body;
}

} // namespace recordtest
