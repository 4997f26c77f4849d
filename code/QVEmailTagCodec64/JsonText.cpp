#include "QVEmailTagCodec64/JsonText.h"

#include "QVEmailTagCodec64/Json_p.h"
#include "QVEmailTagCodec64/NamedValueBase.h"
#include "QVEmailTagCodec64/ValueCollection.h"
#include "QVEmailTagCodec64/ValueConverter.h"

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace qvemailtag {

namespace {

// Deep enough for any tag; shallow enough that freeing nested arrays, which
// recurses, stays far from the stack's end.
constexpr std::size_t kMaxDepth = 64;

// Builds the collection as the reader reports tokens, so that whatever was
// complete before a syntax error is already in place when the reader stops.
class CollectionBuilder {
public:
    using Ch = char16_t;

    explicit CollectionBuilder(std::shared_ptr<ValueCollection> root) : m_root(std::move(root)) {}

    bool Null() { return scalar(nullptr); }
    bool Double(double) { return scalar(nullptr); }
    bool Bool(bool b) { return scalar(std::make_shared<PersistencyBoolValue>(takeName(), b)); }
    bool Int(int i) { return Int64(i); }
    bool Uint(unsigned u) { return Int64(u); }
    bool Int64(std::int64_t i) { return scalar(std::make_shared<PersistencyIntValue>(takeName(), i)); }
    bool Uint64(std::uint64_t u) { return Int64(static_cast<std::int64_t>(u)); }
    bool RawNumber(const Ch*, rapidjson::SizeType, bool) { return scalar(nullptr); }
    bool String(const Ch* s, rapidjson::SizeType n, bool) {
        return scalar(std::make_shared<PersistencyStringValue>(takeName(), std::u16string(s, n)));
    }

    bool Key(const Ch* s, rapidjson::SizeType n, bool) {
        if (!m_frames.empty() && m_frames.back().kind == Frame::Object)
            m_frames.back().key.assign(s, n);
        return true;
    }

    bool StartObject() {
        if (m_frames.size() >= kMaxDepth)
            return false;
        ValueCollection* target = nullptr;
        if (m_frames.empty())
            target = m_root.get();
        else if (m_frames.back().kind == Frame::Array)
            target = newElement();
        // Objects that are members of objects (or inside a dropped one) are dropped.
        m_frames.push_back(Frame{target ? Frame::Object : Frame::Skip, target, nullptr, {}});
        return true;
    }
    bool EndObject(rapidjson::SizeType) { return pop(); }

    bool StartArray() {
        if (m_frames.size() >= kMaxDepth)
            return false;
        if (!m_frames.empty() && m_frames.back().kind == Frame::Skip) {
            m_frames.push_back(Frame{Frame::Skip, nullptr, nullptr, {}});
            return true;
        }
        auto array = std::make_shared<PersistencyArrayValue>(takeName());
        // The array joins its parent now, so a partial array read before an
        // error still counts.
        targetCollection()->append(array);
        m_frames.push_back(Frame{Frame::Array, nullptr, array.get(), {}});
        return true;
    }
    bool EndArray(rapidjson::SizeType) { return pop(); }

private:
    struct Frame {
        enum Kind { Object, Array, Skip } kind;
        ValueCollection* collection;
        PersistencyArrayValue* array;
        std::u16string key;
    };

    ValueCollection* newElement() {
        auto element = std::make_shared<ValueCollection>();
        m_frames.back().array->append(element);
        return element.get();
    }

    // Where the next non-object value goes: the root for a top-level value,
    // the object being read, or a new element collection of the array being read.
    ValueCollection* targetCollection() {
        if (m_frames.empty())
            return m_root.get();
        Frame& top = m_frames.back();
        if (top.kind == Frame::Object)
            return top.collection;
        if (top.kind == Frame::Array)
            return newElement();
        return nullptr;
    }

    // A member's value takes the member's name; other values have an empty name.
    std::u16string takeName() {
        if (!m_frames.empty() && m_frames.back().kind == Frame::Object)
            return std::move(m_frames.back().key);
        return {};
    }

    bool scalar(std::shared_ptr<NamedValueBase> value) {
        ValueCollection* target = targetCollection();
        if (target && value)
            target->append(std::move(value));
        return true;
    }

    bool pop() {
        if (!m_frames.empty())
            m_frames.pop_back();
        return true;
    }

    std::shared_ptr<ValueCollection> m_root;
    std::vector<Frame> m_frames;
};

// The unit a "\uXXXX" escape at `at` names, or -1 when there is none.
long escapedUnit(std::u16string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != u'\\' || text[at + 1] != u'u')
        return -1;
    long unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char16_t c = text[i];
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isLowSurrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// RapidJSON joins an escaped high surrogate with the escaped low one after it, but hands an
// unpaired escaped low surrogate to its UTF-16 encoder, which asserts. Such an escape is where the
// reading stops, as at any other syntax error.
std::size_t readableLength(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\')
            continue;
        const long unit = escapedUnit(text, i);
        if (unit < 0) {
            ++i;  // the escaped character
        } else if (isLowSurrogate(unit)) {
            return i;
        } else {
            const bool pair = unit >= 0xD800 && unit <= 0xDBFF && isLowSurrogate(escapedUnit(text, i + 6));
            i += pair ? 11 : 5;
        }
    }
    return text.size();
}

} // namespace

std::u16string writeJsonObject(const ValueCollection& collection) {
    JsonBuffer buffer;
    JsonWriter writer(buffer);
    if (!writer.StartObject())
        throw std::runtime_error("JSON writer refused an object");
    for (const auto& value : collection.values())
        value->converter()->write(*value, writer);
    if (!writer.EndObject())
        throw std::runtime_error("JSON writer refused an object");
    // GetSize counts bytes, not UTF-16 units.
    return std::u16string(buffer.GetString(), buffer.GetSize() / sizeof(char16_t));
}

std::shared_ptr<ValueCollection> readJsonText(const std::u16string& text) {
    auto root = std::make_shared<ValueCollection>();
    CollectionBuilder builder(root);
    JsonReader reader;
    const std::u16string readable = text.substr(0, readableLength(text));
    rapidjson::GenericStringStream<JsonEncoding> stream(readable.c_str());
    // The result is not needed: a syntax error keeps what was built before it.
    reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag>(stream, builder);
    return root;
}

} // namespace qvemailtag
