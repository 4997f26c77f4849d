/*
 * Raises one atomic count of held bytes in a compare-and-swap loop.
 */
#include "engine/xml/XMLMemoryBudget.h"

bool XMLMemoryBudget::take(std::size_t bytes, bool capped) {
    std::size_t held = inUse_.load(std::memory_order_relaxed);
    do {
        // Compared by subtraction, because held + bytes could wrap round.
        if (capped && (bytes > limit_ || held > limit_ - bytes))
            return false;
    } while (!inUse_.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
    return true;
}

XMLMemoryBudget& processXMLMemory() {
    static XMLMemoryBudget budget(kMaxXMLDocumentMemory);
    return budget;
}
