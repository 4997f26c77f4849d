#include "engine/xml/CappedMemoryManager.h"

#include <new>

#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace {

// Each block starts with its size, padded so the caller's part keeps the strictest alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

} // namespace

void* CappedMemoryManager::allocate(XMLSize_t size) {
    if (!budget_.take(size, armed_)) {
        limitReached_ = true;
        throw xercesc::OutOfMemoryException();
    }
    auto* block = static_cast<unsigned char*>(::operator new(size + kHeader, std::nothrow));
    if (!block) {
        budget_.give(size);
        throw xercesc::OutOfMemoryException();
    }
    *reinterpret_cast<std::size_t*>(block) = size;
    return block + kHeader;
}

void CappedMemoryManager::deallocate(void* p) {
    if (!p)
        return;
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    budget_.give(*reinterpret_cast<std::size_t*>(block));
    ::operator delete(block);
}

// Exceptions are small and must be creatable when the cap has been reached.
xercesc::MemoryManager* CappedMemoryManager::getExceptionMemoryManager() {
    return xercesc::XMLPlatformUtils::fgMemoryManager;
}
