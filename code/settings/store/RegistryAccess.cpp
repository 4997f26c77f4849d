/*
 * Moves typed values between memory and two registry handles that are opened, used and closed
 * independently. Typed readers fetch bytes through readRaw and decode them; typed writers encode
 * and go through writeRaw. Failures of opening for writing and of setting values collect in
 * writeError_, which closeWrite hands out once, so a caller can make many writes and check a
 * single result at the end.
 */
#include "settings/store/RegistryAccess.h"

#include <utility>

#include "platform/registry/ValueBytes.h"

// A held handle is kept whatever root and path are asked for, so closeRead has to come before
// reading another key.
bool RegistryAccess::openForRead(registry::RootKey root, std::u16string_view path, bool view32) {
    if (read_.isOpen())
        return true;
    return registry::Key::open(root, path, view32, read_) == os::ERROR_SUCCESS_;
}

bool RegistryAccess::openForWrite(std::u16string_view path) {
    if (write_.isOpen())
        return true;
    return keepFirstWriteError(registry::Key::create(path, write_)) == os::ERROR_SUCCESS_;
}

os::Win32Error RegistryAccess::closeWrite() {
    write_.close();
    return std::exchange(writeError_, os::ERROR_SUCCESS_);
}

// Only the first failure is stored, but the current error is returned, so each caller still learns
// its own outcome: results 5, 0, 87 leave 5 stored.
os::Win32Error RegistryAccess::keepFirstWriteError(os::Win32Error error) {
    if (writeError_ == os::ERROR_SUCCESS_)
        writeError_ = error;
    return error;
}

bool RegistryAccess::readRaw(std::u16string_view name, std::string& bytes, std::size_t minimum) const {
    if (!read_.isOpen())
        return false;
    std::uint32_t type = 0;
    std::string data;
    if (read_.queryValue(name, type, data) != os::ERROR_SUCCESS_ || data.size() < minimum)
        return false;
    bytes = std::move(data);
    return true;
}

bool RegistryAccess::writeRaw(std::u16string_view name, std::uint32_t type, std::string_view bytes) {
    // A write without an open key is refused without being recorded, so closeWrite does not report
    // it.
    if (!write_.isOpen())
        return false;
    return keepFirstWriteError(write_.setValue(name, type, bytes)) == os::ERROR_SUCCESS_;
}

std::u16string RegistryAccess::textFromBytes(std::string_view bytes) {
    std::u16string text = registry::unitsOf(bytes);
    if (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return text;
}

std::int32_t RegistryAccess::dwordFromBytes(std::string_view bytes) {
    return static_cast<std::int32_t>(registry::dwordOf(bytes));
}

bool RegistryAccess::readBool(std::u16string_view name, bool& value) const {
    std::string bytes;
    if (!readRaw(name, bytes, 1))
        return false;
    // Only the first byte counts: a stored DWORD 256 has the little-endian bytes 00 01 00 00 and
    // reads as false.
    value = bytes[0] != 0;
    return true;
}

bool RegistryAccess::writeBool(std::u16string_view name, bool value) {
    const char byte = value ? 1 : 0;
    return writeRaw(name, registry::REG_BINARY, std::string_view(&byte, 1));
}

bool RegistryAccess::readDword(std::u16string_view name, std::int32_t& value) const {
    std::string bytes;
    if (!readRaw(name, bytes, 4))
        return false;
    value = dwordFromBytes(bytes);
    return true;
}

bool RegistryAccess::writeDword(std::u16string_view name, std::int32_t value) {
    return writeRaw(name, registry::REG_DWORD, registry::dwordBytes(static_cast<std::uint32_t>(value)));
}

bool RegistryAccess::readString(std::u16string_view name, std::u16string& value) const {
    std::string bytes;
    if (!readRaw(name, bytes, 0))
        return false;
    value = textFromBytes(bytes);
    return true;
}

bool RegistryAccess::writeString(std::u16string_view name, const std::u16string& value) {
    return writeRaw(name, registry::REG_SZ, registry::szBytes(value));
}

bool RegistryAccess::readStringList(std::u16string_view name, std::vector<std::u16string>& value) const {
    std::string bytes;
    if (!readRaw(name, bytes, 0))
        return false;
    std::vector<std::u16string> pieces;
    std::u16string current;
    // Units a, NUL, NUL, b give the list a, b: the empty piece between is skipped and the
    // unterminated b is added after the loop.
    for (char16_t u : registry::unitsOf(bytes)) {
        if (u != u'\0') {
            current += u;
        } else if (!current.empty()) {
            pieces.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is emptied before the next
            // piece.
            current.clear();
        }
    }
    if (!current.empty())  // a last piece without its NUL is taken whole
        pieces.push_back(std::move(current));
    value = std::move(pieces);
    return true;
}

bool RegistryAccess::writeStringList(std::u16string_view name, const std::vector<std::u16string>& value) {
    return writeRaw(name, registry::REG_MULTI_SZ, registry::multiSzBytes(value));
}
