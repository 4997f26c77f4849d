/*
 * Reads the stream front to back into byte buffers and writes those buffers out in the same order,
 * so fields nobody touches come back as they were read. The accessors work directly on the raw
 * atom bytes, and a new edit offset has to be set before write is called.
 */
#include "engine/ppt/CurrentUser.h"

#include "engine/errors/Exception.h"
#include "engine/ole/OLEStreamInputStream.h"
#include "engine/records/ExactIO.h"
#include "engine/records/LittleEndian.h"

namespace {

constexpr std::uint16_t kCurrentUserAtom = 0x0FF6;
constexpr const char16_t* kBadAtom = u"Error reading Current User Atom";

} // namespace

CurrentUser::CurrentUser(OLEStorage& source) : Stream(u"Current User") {
    open(source);
    OLEStreamInputStream in(oleStream());
    readExact(in, header_, sizeof header_, kBadAtom);
    if (le::u16(header_ + 2) != kCurrentUserAtom)
        throw IOException(new DamagedFileDetail(kBadAtom));
    readExact(in, atom_, sizeof atom_, kBadAtom);
    // The 16-bit count sizes both names: a length of 5 gives 5 ANSI bytes and 10 Unicode bytes.
    // Both buffers keep that size in write, so they stay in step with the count inside the atom.
    const std::uint16_t length = le::u16(atom_ + 12);
    ansiName_.assign(length, 0);
    unicodeName_.assign(2 * std::size_t(length), 0);
    readExact(in, ansiName_.data(), length, kBadAtom);
    readExact(in, relVersion_, sizeof relVersion_, kBadAtom);
    try {
        readExact(in, unicodeName_.data(), static_cast<std::uint32_t>(unicodeName_.size()), kBadAtom);
    } catch (const Exception&) {
        // Older writers leave the Unicode name out.
        std::fill(unicodeName_.begin(), unicodeName_.end(), 0);
    }
}

std::uint32_t CurrentUser::headerToken() const {
    return le::u32(atom_ + 4);
}

std::uint32_t CurrentUser::offsetToCurrentEdit() const {
    return le::u32(atom_ + 8);
}

void CurrentUser::setOffsetToCurrentEdit(std::uint32_t offset) {
    le::put32(atom_ + 8, offset);
}

void CurrentUser::write(OLEStorage& output) {
    create(output);
    Stream::write(header_, sizeof header_);
    Stream::write(atom_, sizeof atom_);
    Stream::write(ansiName_.data(), static_cast<std::uint32_t>(ansiName_.size()));
    Stream::write(relVersion_, sizeof relVersion_);
    Stream::write(unicodeName_.data(), static_cast<std::uint32_t>(unicodeName_.size()));
}
