/*
 * Loops over getrandom until the buffer is full; when it returns false, part of the buffer may
 * already be filled.
 */
#include "platform/os/Random.h"

#include <cerrno>

#include <sys/random.h>

namespace os {

bool randomBytes(void* buffer, std::size_t size) {
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::getrandom(out, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A short read moves on, so the next call fills only the rest.
        out += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace os
