// What the skip decision and the zip optimiser read of a settings snapshot.
#pragma once

#include <cstdint>

class IOptimizeSubSettings {
public:
    virtual ~IOptimizeSubSettings() = default;
    virtual bool getOptimizePowerPoint() const = 0;
    virtual bool getOptimizeWord() const = 0;
    virtual bool getOptimizeExcel() const = 0;
    virtual bool getOptimizeJPEG() const = 0;
    virtual bool getOptimizePDF() const = 0;
    virtual bool getOptimizePNG() const = 0;
    virtual bool getOptimizeTIFF() const = 0;
    virtual bool getOptimizeZip() const = 0;
    virtual bool getReoptimizeOptimizedFiles() const = 0;
    virtual std::int32_t getOptimizeMinimumSize() const = 0;  // kilobytes
    virtual bool getOriginalDatetime() const = 0;
};
