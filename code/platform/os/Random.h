// Random bytes from the kernel (getrandom), for names nobody can guess or collide with.
#pragma once

#include <cstddef>

namespace os {

// Fills the buffer; false when the kernel gives fewer bytes.
bool randomBytes(void* buffer, std::size_t size);

} // namespace os
