/*
 * Reads a single byte through the shared OLEStream and returns it as 0 to 255.
 */
#include "engine/ole/OLEStreamInputStream.h"

int OLEStreamInputStream::read() {
    std::uint8_t byte = 0;
    stream_.read(&byte, 1);
    return byte;
}
