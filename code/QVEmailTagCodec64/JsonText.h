#pragma once

#include <memory>
#include <string>

namespace qvemailtag {

class ValueCollection;

// The collection as one compact JSON object (no blanks), members in order.
std::u16string writeJsonObject(const ValueCollection& collection);

// Reads JSON text into a collection, leniently: reading stops after the first
// complete value, and what was read before a syntax error is kept (text that is
// no JSON at all gives an empty collection). String, integer, boolean and array
// members are kept in order; real numbers, nulls and nested objects are dropped.
// A top-level value other than an object becomes one value with an empty name.
// Nesting deeper than a fixed limit stops the reading like a syntax error.
std::shared_ptr<ValueCollection> readJsonText(const std::u16string& text);

} // namespace qvemailtag
