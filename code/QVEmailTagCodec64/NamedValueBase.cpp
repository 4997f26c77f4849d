/*
 * Implements the value classes, whose constructors settle how a value will be written: string,
 * integer and boolean values take the shared scalar converter, arrays the shared array converter.
 */
#include "QVEmailTagCodec64/NamedValueBase.h"

#include "QVEmailTagCodec64/ValueCollection.h"
#include "QVEmailTagCodec64/ValueConverter.h"

#include <utility>

namespace qvemailtag {

NamedValueBase::NamedValueBase(std::u16string name, std::shared_ptr<const ValueConverter> converter)
    : m_name(std::move(name)), m_converter(std::move(converter)) {}

NamedValueBase::~NamedValueBase() = default;

// Hands out shared ownership, so the converter stays alive for as long as the caller holds the
// pointer.
std::shared_ptr<const ValueConverter> NamedValueBase::converter() const { return m_converter; }

PersistencyStringValue::PersistencyStringValue(std::u16string name, std::u16string value)
    : NamedValueBase(std::move(name), ScalarValueConverter::shared()), m_value(std::move(value)) {}

PersistencyIntValue::PersistencyIntValue(std::u16string name, std::int64_t value)
    : NamedValueBase(std::move(name), ScalarValueConverter::shared()), m_value(value) {}

PersistencyBoolValue::PersistencyBoolValue(std::u16string name, bool value)
    : NamedValueBase(std::move(name), ScalarValueConverter::shared()), m_value(value) {}

PersistencyArrayValue::PersistencyArrayValue(std::u16string name)
    : NamedValueBase(std::move(name), ArrayValueConverter::shared()) {}

// The array shares the element instead of copying it, so a collection can be appended while empty
// and filled afterwards, as the JSON reader does.
void PersistencyArrayValue::append(std::shared_ptr<ValueCollection> element) {
    m_elements.push_back(std::move(element));
}

} // namespace qvemailtag
