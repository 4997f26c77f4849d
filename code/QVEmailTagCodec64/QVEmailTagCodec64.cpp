/*
 * Exports the codec through C functions that check their arguments, delegate to the text builder
 * and parsers, and report failure as 0 or false instead of letting exceptions out.
 */
#include "QVEmailTagCodec64/QVEmailTagCodec64.h"

#include "QVEmailTagCodec64/EmailTagText.h"

#include <cstring>
#include <string>

extern "C" QVEMAILTAGCODEC64_API int EncodeEmailTag(const EmailTagInfo* info, unsigned char* buffer, int length) {
    try {
        if (!info)
            return 0;
        const std::string tag = qvemailtag::buildEmailTagText(*info);
        if (tag.empty() || tag.size() > static_cast<std::size_t>(INT32_MAX))
            return 0;
        const int size = static_cast<int>(tag.size());
        // A null buffer asks for the size needed, terminating NUL included; length is ignored
        // then.
        if (!buffer)
            return size;
        // Nothing is written when the buffer is too small, so there is no partial tag.
        if (length < size)
            return 0;
        std::memcpy(buffer, tag.data(), tag.size());
        return size;
    } catch (...) {
        return 0;
    }
}

extern "C" QVEMAILTAGCODEC64_API bool DecodeEmailTag(const unsigned char* data, int length, EmailTagInfo* info) {
    try {
        // Two bytes are the minimum because the second one selects the parser.
        if (!data || !info || length < 2)
            return false;
        const auto size = static_cast<std::size_t>(length);
        // Reading into a local record leaves the caller's info untouched on failure.
        EmailTagInfo read;
        // The current form is UTF-8, so its second byte is never zero; the older
        // UTF-16LE form starts with "{" and a zero high byte.
        const bool ok = data[1] != 0 ? qvemailtag::parseEmailTagText(data, size, read)
                                     : qvemailtag::parseLegacyEmailTag(data, size, read);
        if (!ok || read.optimisedTime == 0)
            return false;
        *info = read;
        return true;
    } catch (...) {
        return false;
    }
}
