#pragma once

#include "QVEmailTagCodec64/Json_p.h"

#include <memory>

namespace qvemailtag {

class NamedValueBase;

// Writes one named value as a member of the JSON object under construction in
// the writer. A value of a kind the converter does not handle is skipped.
class ValueConverter {
public:
    virtual ~ValueConverter();
    virtual void write(const NamedValueBase& value, JsonWriter& writer) const = 0;
};

// String, integer and flag values as JSON string, integer and boolean.
class ScalarValueConverter : public ValueConverter {
public:
    static std::shared_ptr<const ValueConverter> shared();
    void write(const NamedValueBase& value, JsonWriter& writer) const override;
};

// Array values as a JSON array with one object per element collection.
class ArrayValueConverter : public ValueConverter {
public:
    static std::shared_ptr<const ValueConverter> shared();
    void write(const NamedValueBase& value, JsonWriter& writer) const override;
};

} // namespace qvemailtag
