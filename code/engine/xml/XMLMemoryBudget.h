// Memory that XML parsers and the documents they build hold together, counted against one limit.
// The program's parsers share one budget (processXMLMemory), so that documents open at the same
// time (the parts of an embedded package while a part of its container is open) stay within it
// together, and with them the whole process. Thread-safe.
#pragma once

#include <atomic>
#include <cstddef>

class XMLMemoryBudget {
public:
    explicit XMLMemoryBudget(std::size_t limit) : limit_(limit) {}
    XMLMemoryBudget(const XMLMemoryBudget&) = delete;
    XMLMemoryBudget& operator=(const XMLMemoryBudget&) = delete;

    // Counts the bytes as held. With capped, only when that keeps the total within the limit;
    // false (and nothing counted) otherwise.
    bool take(std::size_t bytes, bool capped);
    void give(std::size_t bytes) { inUse_.fetch_sub(bytes, std::memory_order_relaxed); }

    std::size_t limit() const { return limit_; }
    std::size_t inUse() const { return inUse_.load(std::memory_order_relaxed); }

private:
    const std::size_t limit_;
    std::atomic<std::size_t> inUse_{0};
};

// What the documents of the program may hold at once: with the program's own memory the process
// stays near 400 MB. A document takes 20 to 40 times its text (the largest real parts, of one or
// two MB, about 40 MB), so parts of some 10 MB of text are still read.
inline constexpr std::size_t kMaxXMLDocumentMemory = std::size_t{320} << 20;

// The budget every part parser of the program draws on, of kMaxXMLDocumentMemory.
XMLMemoryBudget& processXMLMemory();
