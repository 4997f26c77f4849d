#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qvemailtag {

class NamedValueBase;
class PersistencyStringValue;

// An ordered list of named values; stands for one JSON object, members in order.
class ValueCollection {
public:
    void append(std::shared_ptr<NamedValueBase> value);
    const std::vector<std::shared_ptr<NamedValueBase>>& values() const { return m_values; }

    // The first value with exactly this name (case-sensitive), when it is a
    // string value; null otherwise, also when that first value has another kind.
    std::shared_ptr<const PersistencyStringValue> findString(std::u16string_view name) const;

private:
    std::vector<std::shared_ptr<NamedValueBase>> m_values;
};

} // namespace qvemailtag
