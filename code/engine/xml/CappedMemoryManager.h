// The memory of one parser and the documents it builds, counted in a budget it shares with other
// parsers: while the cap is armed an allocation that would bring the budget past its limit fails
// as the library's out-of-memory condition, so a hostile part (a huge or deeply repetitive
// document) ends its parse early instead of taking the machine's memory. One thread; outlives its
// parser; the budget outlives it.
#pragma once

#include <cstddef>

#include <xercesc/framework/MemoryManager.hpp>

#include "engine/xml/XMLMemoryBudget.h"

class CappedMemoryManager : public xercesc::MemoryManager {
public:
    explicit CappedMemoryManager(XMLMemoryBudget& budget) : budget_(budget) {}

    void* allocate(XMLSize_t size) override;
    void deallocate(void* p) override;
    xercesc::MemoryManager* getExceptionMemoryManager() override;

    void arm(bool armed) { armed_ = armed; }
    // The cap stopped an allocation since the last reset.
    bool limitReached() const { return limitReached_; }
    void resetLimitReached() { limitReached_ = false; }
    std::size_t limit() const { return budget_.limit(); }

private:
    XMLMemoryBudget& budget_;
    bool armed_ = false;
    bool limitReached_ = false;
};
