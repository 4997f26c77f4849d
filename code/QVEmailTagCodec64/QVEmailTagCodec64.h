// The e-mail tag codec: the optimisation tag that the mail add-in stores in a
// named property of a message, turned into bytes and back.
//
// Callers bind the two functions by name at load time. Both may be called from
// any thread at the same time; neither lets an exception out. This header is
// the one declaration of the record for the library and its callers, and may be
// included from C.
#ifndef QVEMAILTAGCODEC64_H
#define QVEMAILTAGCODEC64_H

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
#else
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#endif

#if defined(QVEMAILTAGCODEC64_BUILDING)
#define QVEMAILTAGCODEC64_API __attribute__((visibility("default")))
#else
#define QVEMAILTAGCODEC64_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// 4-byte packing keeps the record at the 28 bytes that the callers exchange:
// the 64-bit time sits at offset 16 without padding behind the last field.
#pragma pack(push, 4)
typedef struct EmailTagInfo {
    int32_t producer;             // edition that wrote the tag; an older-form tag reads 5
    int32_t versionMajor;
    int32_t versionMinor;
    int32_t versionBuild;
    uint64_t optimisedTime;       // FILETIME (100 ns since 1601-01-01 UTC); 0 = no valid tag
    int32_t hiddenContentRemoved; // 1 when hidden content was removed, else 0
} EmailTagInfo;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(EmailTagInfo) == 28, "EmailTagInfo is exchanged as 28 bytes");
static_assert(offsetof(EmailTagInfo, optimisedTime) == 16, "time field at offset 16");
static_assert(offsetof(EmailTagInfo, hiddenContentRemoved) == 24, "flag field at offset 24");
#else
_Static_assert(sizeof(EmailTagInfo) == 28, "EmailTagInfo is exchanged as 28 bytes");
#endif

// Writes the tag of *info into buffer: compact UTF-8 JSON and one NUL byte.
// buffer null: returns the tag's length in bytes (NUL included), writes nothing.
// length >= tag length: copies the tag to the start of buffer, leaves the rest
// untouched and returns the tag length. Shorter buffer: writes nothing, returns 0.
// Returns 0 whenever the tag cannot be built (null info, a time after 9999).
QVEMAILTAGCODEC64_API int EncodeEmailTag(const EmailTagInfo* info, unsigned char* buffer, int length);

// Reads a tag (the current UTF-8 form or the older UTF-16LE form). Returns true
// and fills all of *info only when a tag with a valid time was read; otherwise
// returns false and leaves *info untouched.
QVEMAILTAGCODEC64_API bool DecodeEmailTag(const unsigned char* data, int length, EmailTagInfo* info);

#ifdef __cplusplus
}
#endif

#endif
