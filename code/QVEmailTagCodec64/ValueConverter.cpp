/*
 * Turns named values into JSON by sending events to one writer that is passed along. A scalar
 * sends a key and one value; an array sends a key and one object per element, and hands each
 * member to that member's own converter, so nested arrays recurse. A refusal by the writer becomes
 * an exception, which leaves the JSON half written.
 */
#include "QVEmailTagCodec64/ValueConverter.h"

#include "QVEmailTagCodec64/NamedValueBase.h"
#include "QVEmailTagCodec64/ValueCollection.h"

#include <stdexcept>

namespace qvemailtag {

namespace {

// Has to be followed at once by exactly one value, since the writer takes names and values in
// turn.
void writeKey(const NamedValueBase& value, JsonWriter& writer) {
    if (!writer.Key(value.name().data(), static_cast<rapidjson::SizeType>(value.name().size())))
        throw std::runtime_error("JSON writer refused a member name");
}

void check(bool ok) {
    if (!ok)
        throw std::runtime_error("JSON writer refused a value");
}

} // namespace

ValueConverter::~ValueConverter() = default;

std::shared_ptr<const ValueConverter> ScalarValueConverter::shared() {
    // Stateless, so one instance serves every value on every thread.
    static const std::shared_ptr<const ValueConverter> instance = std::make_shared<ScalarValueConverter>();
    return instance;
}

void ScalarValueConverter::write(const NamedValueBase& value, JsonWriter& writer) const {
    // The kind is found before the key is written, so an unknown kind cannot leave a key without
    // its value.
    if (auto s = dynamic_cast<const PersistencyStringValue*>(&value)) {
        writeKey(value, writer);
        check(writer.String(s->value().data(), static_cast<rapidjson::SizeType>(s->value().size())));
    } else if (auto i = dynamic_cast<const PersistencyIntValue*>(&value)) {
        writeKey(value, writer);
        check(writer.Int64(i->value()));
    } else if (auto b = dynamic_cast<const PersistencyBoolValue*>(&value)) {
        writeKey(value, writer);
        check(writer.Bool(b->value()));
    }
}

std::shared_ptr<const ValueConverter> ArrayValueConverter::shared() {
    static const std::shared_ptr<const ValueConverter> instance = std::make_shared<ArrayValueConverter>();
    return instance;
}

void ArrayValueConverter::write(const NamedValueBase& value, JsonWriter& writer) const {
    auto array = dynamic_cast<const PersistencyArrayValue*>(&value);
    if (!array)
        return;
    writeKey(value, writer);
    check(writer.StartArray());
    // No elements give [], and an element without members gives {}.
    for (const auto& element : array->elements()) {
        check(writer.StartObject());
        for (const auto& member : element->values())
            member->converter()->write(*member, writer);
        check(writer.EndObject());
    }
    check(writer.EndArray());
}

} // namespace qvemailtag
