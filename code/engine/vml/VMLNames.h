// Namespaces of legacy VML drawings.
#pragma once

namespace vml {

inline constexpr char16_t kVmlNs[] = u"urn:schemas-microsoft-com:vml";
inline constexpr char16_t kOfficeNs[] = u"urn:schemas-microsoft-com:office:office";

} // namespace vml
