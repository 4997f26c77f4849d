// The add-in's registry value readers and writers: failures are answered with false and leave the
// output as it was; nothing throws. The machine hive (HKEY_LOCAL_MACHINE) can be written only by
// a process that may change it (an administrator's); for any other it is ERROR_ACCESS_DENIED.
#pragma once

#include <cstdint>
#include <string>

#include "TRMAOfficeRibbonAddin/utils/RegistryErrorSink.h"
#include "platform/registry/Key.h"

// Reads a text of at most 259 characters whatever the value's type: the units up to the first NUL
// (a terminator is supplied when the data lacks one). False when the key or value cannot be read
// or the data with its terminator would not fit 260 units.
bool readRegistryString(registry::RootKey root, std::u16string_view keyPath, std::u16string_view valueName,
                        std::u16string& text);
// Reads a value of exactly one byte (a boolean as REG_BINARY); any other length fails.
bool readRegistryBool(registry::RootKey root, std::u16string_view keyPath, std::u16string_view valueName,
                      std::uint8_t& value);
// Reads a value of exactly four bytes (REG_DWORD, little-endian); any other length fails.
bool readRegistryDword(registry::RootKey root, std::u16string_view keyPath, std::u16string_view valueName,
                       std::uint32_t& value);
// The same under HKEY_CURRENT_USER; the text reader takes at most 127 characters there.
bool readUserDword(std::u16string_view keyPath, std::u16string_view valueName, std::uint32_t& value);
bool readUserString(std::u16string_view keyPath, std::u16string_view valueName, std::u16string& text);

// Stores one byte as REG_BINARY, or a REG_DWORD, creating the key when missing.
bool writeRegistryBool(registry::RootKey root, std::u16string_view keyPath, std::u16string_view valueName, bool value);
bool writeRegistryDword(registry::RootKey root, std::u16string_view keyPath, std::u16string_view valueName,
                        std::uint32_t value);
// Deletes the value under HKEY_CURRENT_USER; true when it was deleted.
bool deleteUserValue(std::u16string_view keyPath, std::u16string_view valueName);

// A key under HKEY_LOCAL_MACHINE that remembers whether it was opened for writing.
struct MachineKey {
    registry::Key key;
    bool writable = false;
};
// Opens the key for reading, or creates it for writing; a failure goes to the sink with the key
// path and the code.
bool openMachineKey(std::u16string_view keyPath, bool forWriting, MachineKey& key, RegistryErrorSink& sink);

// Readers of an open key. readKeyBool: a 32-bit value read as a flag (not 0 is true); exists, when
// given, tells whether the value is there (a missing value is then no failure). readKeyDword: the
// 32-bit value. readKeyString: a text of at most 259 characters up to its first NUL (UTF-8 for
// the narrow twin). A failure goes to the sink with the value's name when report is set.
bool readKeyBool(const registry::Key& key, std::u16string_view valueName, RegistryErrorSink& sink, bool report,
                 bool& value, bool* exists = nullptr);
bool readKeyDword(const registry::Key& key, std::u16string_view valueName, RegistryErrorSink& sink, bool report,
                  std::uint32_t& value);
bool readKeyString(const registry::Key& key, std::u16string_view valueName, RegistryErrorSink& sink, bool report,
                   std::u16string& text);
bool readKeyString(const registry::Key& key, std::u16string_view valueName, RegistryErrorSink& sink, bool report,
                   std::string& utf8);

// Writers of an open key: one byte as REG_BINARY, or REG_SZ as the text's units without a
// terminator (the UTF-8 twin converts first, and refuses bytes that are not UTF-8, keeping the
// value as it was).
bool writeKeyBool(const registry::Key& key, std::u16string_view valueName, bool value);
bool writeKeyString(const registry::Key& key, std::u16string_view valueName, std::u16string_view text);
bool writeKeyString(const registry::Key& key, std::u16string_view valueName, std::string_view utf8);
