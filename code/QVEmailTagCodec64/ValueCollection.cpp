/*
 * Keeps named values in the order they were appended and finds one by scanning from the front.
 */
#include "QVEmailTagCodec64/ValueCollection.h"

#include "QVEmailTagCodec64/NamedValueBase.h"

#include <utility>

namespace qvemailtag {

void ValueCollection::append(std::shared_ptr<NamedValueBase> value) { m_values.push_back(std::move(value)); }

std::shared_ptr<const PersistencyStringValue> ValueCollection::findString(std::u16string_view name) const {
    for (const auto& value : m_values) {
        // The stored pointer is used without a test, so a null one must not be appended.
        if (value->name() == name)
            return std::dynamic_pointer_cast<const PersistencyStringValue>(value);
    }
    return nullptr;
}

} // namespace qvemailtag
