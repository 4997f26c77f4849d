// A growable sequence of bytes, copied by value (also held through shared pointers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qvutils {

class ByteString {
public:
    ByteString() = default;
    ByteString(const void* data, std::size_t length)
        : bytes_(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + length) {}
    template <class Iterator> ByteString(Iterator first, Iterator last) : bytes_(first, last) {}

    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::uint8_t operator[](std::size_t index) const { return bytes_[index]; }
    std::uint8_t& operator[](std::size_t index) { return bytes_[index]; }
    std::vector<std::uint8_t>::const_iterator begin() const { return bytes_.begin(); }
    std::vector<std::uint8_t>::const_iterator end() const { return bytes_.end(); }

    void append(std::uint8_t byte) { bytes_.push_back(byte); }
    void append(const ByteString& other) { bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end()); }
    void append(const void* data, std::size_t length) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + length);
    }
    void clear() { bytes_.clear(); }

    bool operator==(const ByteString& other) const = default;

    // The count bytes from start. A start at or after the end throws std::out_of_range (even with
    // count 0); a range past the end throws std::length_error.
    ByteString substr(std::size_t start, std::size_t count) const;

    // Two upper-case hexadecimal digits per byte, high digit first.
    std::u16string toHex() const;
    // Two digits per byte (0-9, A-F, a-f); reading stops at the first other character and a last
    // lone digit is dropped.
    static ByteString fromHex(std::u16string_view hex);

private:
    std::vector<std::uint8_t> bytes_;
};

using ByteStringPtr = std::shared_ptr<ByteString>;

} // namespace qvutils
