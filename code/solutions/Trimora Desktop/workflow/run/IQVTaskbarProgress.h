// The run's progress on the program's taskbar button; the progress dialog reports through it.
#pragma once

#include <cstdint>

class IQVTaskbarProgress {
public:
    virtual ~IQVTaskbarProgress() = default;
    virtual void setProgress(std::uint64_t done, std::uint64_t total) = 0;
    virtual void clearProgress() = 0;
};
