// The memory of one parser and the documents it builds, counted: while the cap is armed an
// allocation that would bring the bytes in use past the limit fails as the library's
// out-of-memory condition, so a hostile part (a huge or deeply repetitive document) ends its parse
// early instead of taking the machine's memory. One thread; outlives its parser.
#pragma once

#include <cstddef>

#include <xercesc/framework/MemoryManager.hpp>

class CappedMemoryManager : public xercesc::MemoryManager {
public:
    explicit CappedMemoryManager(std::size_t limit) : limit_(limit) {}

    void* allocate(XMLSize_t size) override;
    void deallocate(void* p) override;
    xercesc::MemoryManager* getExceptionMemoryManager() override;

    void arm(bool armed) { armed_ = armed; }
    // The cap stopped an allocation since the last reset.
    bool limitReached() const { return limitReached_; }
    void resetLimitReached() { limitReached_ = false; }
    std::size_t limit() const { return limit_; }
    std::size_t inUse() const { return inUse_; }

private:
    std::size_t limit_;
    std::size_t inUse_ = 0;
    bool armed_ = false;
    bool limitReached_ = false;
};
