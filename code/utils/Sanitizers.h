// TRM_ADDRESS_SANITIZER is defined when AddressSanitizer is built in: g++ says so by a macro,
// clang only through __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TRM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRM_ADDRESS_SANITIZER 1
#endif
#endif
