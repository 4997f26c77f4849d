// The "Current User" stream of a PowerPoint 97-2003 presentation ([MS-PPT] 2.3.2): a
// CurrentUserAtom that tells where the newest user edit starts, and whether the file is encrypted.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ole/Stream.h"

class OLEStorage;

class CurrentUser : public Stream {
public:
    static constexpr std::uint32_t kPlainToken = 0xE391C05F;
    static constexpr std::uint32_t kEncryptedToken = 0xF3D1C4DF;

    // Opens and reads the stream of the source. Throws IOException "Error opening stream [Current
    // User]" when it is missing, "Error reading Current User Atom" when it holds no such atom, and
    // the stream's read failures. A missing Unicode user name is no failure: it is written as zeros.
    explicit CurrentUser(OLEStorage& source);

    std::uint32_t headerToken() const;
    std::uint32_t offsetToCurrentEdit() const;
    void setOffsetToCurrentEdit(std::uint32_t offset);

    using Stream::write;
    // Creates the stream in the output: the header as read (its length unchanged), the atom with
    // the offset set, the ANSI name, relVersion and the Unicode name.
    void write(OLEStorage& output);

private:
    std::uint8_t header_[8] = {};
    // size, headerToken, offsetToCurrentEdit, lenUserName, docFileVersion, majorVersion,
    // minorVersion, unused
    std::uint8_t atom_[20] = {};
    std::vector<std::uint8_t> ansiName_;
    std::uint8_t relVersion_[4] = {};
    std::vector<std::uint8_t> unicodeName_;
};
