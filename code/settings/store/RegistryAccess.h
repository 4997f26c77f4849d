// One registry key held open for reading and one for writing, with typed value access. Readers
// never look at the stored type: a bool is the first byte of any value of at least one byte, a
// DWORD the first four bytes of any value of at least four. Out parameters change only when a
// reader returns true.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Key.h"

class RegistryAccess {
public:
    virtual ~RegistryAccess() = default;

    // True at once when a read handle is held. The 32-bit view flag has no effect here.
    bool openForRead(registry::RootKey root, std::u16string_view path, bool view32);
    // Creates or opens the key under HKEY_CURRENT_USER (with missing parents).
    bool openForWrite(std::u16string_view path);
    void closeRead() { read_.close(); }
    // Answers the first failure of opening for writing and of the writes since the last
    // closeWrite (ERROR_SUCCESS when every value was stored), and forgets it.
    os::Win32Error closeWrite();
    bool isOpenForRead() const { return read_.isOpen(); }
    bool isOpenForWrite() const { return write_.isOpen(); }

    // The value's bytes when it exists and holds at least `minimum` bytes.
    bool readRaw(std::u16string_view name, std::string& bytes, std::size_t minimum) const;
    bool writeRaw(std::u16string_view name, std::uint32_t type, std::string_view bytes);

    bool readBool(std::u16string_view name, bool& value) const;
    bool writeBool(std::u16string_view name, bool value);  // REG_BINARY, one byte 0 or 1
    bool readDword(std::u16string_view name, std::int32_t& value) const;
    bool writeDword(std::u16string_view name, std::int32_t value);  // REG_DWORD
    // The stored characters without a terminating NUL; an empty value is the empty text.
    bool readString(std::u16string_view name, std::u16string& value) const;
    bool writeString(std::u16string_view name, const std::u16string& value);  // REG_SZ with its NUL
    // The non-empty pieces between NULs, in stored order; an empty value is an empty list.
    bool readStringList(std::u16string_view name, std::vector<std::u16string>& value) const;
    // REG_MULTI_SZ: each text and its NUL, then one more NUL (an empty list is a single NUL).
    bool writeStringList(std::u16string_view name, const std::vector<std::u16string>& value);

    // Decoding shared with the machine-value readers.
    static std::u16string textFromBytes(std::string_view bytes);
    static std::int32_t dwordFromBytes(std::string_view bytes);

private:
    os::Win32Error keepFirstWriteError(os::Win32Error error);

    registry::Key read_;
    registry::Key write_;
    os::Win32Error writeError_ = os::ERROR_SUCCESS_;
};
