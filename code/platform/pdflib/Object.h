// A Cos object of an open document: a cheap, copyable handle (copies refer to the same object).
// Indirect references are followed on access. Queries on an object of another type answer the
// empty value (null, 0, "", false) instead of failing; reading stream data and changing objects
// throw Error. A handle must not outlive its Document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pdflib {

enum class ObjectType { Null, Boolean, Integer, Real, Name, String, Array, Dictionary, Stream, Other };

// Number and generation of an indirect object; {0, 0} for a direct one.
struct ObjectId {
    int number = 0;
    int generation = 0;
    bool operator==(const ObjectId& o) const { return number == o.number && generation == o.generation; }
    bool operator<(const ObjectId& o) const {
        return number != o.number ? number < o.number : generation < o.generation;
    }
};

class Object {
public:
    Object(); // the null object

    static Object boolean(bool value);
    static Object integer(std::int64_t value);
    static Object real(double value);
    static Object name(std::string_view name); // without the leading "/"
    static Object string(std::string_view bytes);
    static Object dictionary();
    static Object array();

    ObjectType type() const;
    bool isNull() const { return type() == ObjectType::Null; }
    bool isNumber() const { return type() == ObjectType::Integer || type() == ObjectType::Real; }
    bool isIndirect() const;
    ObjectId id() const;
    // Both handles refer to the same indirect object, or to the same direct one.
    bool sameObject(const Object& other) const;

    bool boolValue() const;
    std::int64_t integerValue() const;
    double numberValue() const;    // integers and reals
    std::string nameValue() const; // without the leading "/"
    std::string stringBytes() const;
    // A text string (PDFDocEncoding, or UTF-16 with its byte-order mark) as UTF-8.
    std::string textValue() const;

    // Dictionaries, and a stream's dictionary through the stream. A key whose value is null counts
    // as absent.
    bool hasKey(std::string_view key) const;
    Object get(std::string_view key) const;
    std::vector<std::string> keys() const; // in the library's order (sorted)
    void put(std::string_view key, const Object& value);
    void remove(std::string_view key);

    // Arrays.
    std::size_t size() const;
    Object at(std::size_t index) const;
    void append(const Object& value);

    // Streams.
    Object streamDictionary() const;
    // Bytes as stored in the file (after decryption); throws beyond maxBytes.
    std::string storedData(std::size_t maxBytes) const;
    std::int64_t storedLength() const;
    // Bytes with the general-purpose filters undone (Flate, LZW, RunLength, ASCIIHex, ASCII85 and
    // their predictors); throws for other filters, damaged data, or beyond maxBytes.
    std::string decodedData(std::size_t maxBytes) const;

    struct Handle;

private:
    explicit Object(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}
    friend struct ObjectAccess;
    std::shared_ptr<Handle> handle_;
};

} // namespace pdflib
