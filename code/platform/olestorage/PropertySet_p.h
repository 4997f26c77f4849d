// Value coding shared by the property-set reader and writer.
#pragma once

#include <string>
#include <string_view>

#include "platform/olestorage/PropertySet.h"

namespace olestorage::detail {

// Decodes a value from its stored bytes (type field first), never reading past them.
HRESULT decodeValue(std::string_view stored, std::uint16_t codePage, PropertyValue& v);
// Type field, value and padding to 4 bytes; STG_E_INVALIDPARAMETER for types it cannot write.
HRESULT encodeValue(const PropertyValue& v, std::uint16_t codePage, std::string& out);

} // namespace olestorage::detail
