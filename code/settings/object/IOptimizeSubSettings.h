// The view of a settings snapshot that the skip decision and the zip-archive optimiser read: which
// file types are selected, whether tagged files are optimised again, the minimum size and whether
// outputs keep their originals' times. Pure getters that never fail.
#pragma once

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
    // In kilobytes.
    virtual unsigned int getOptimizeMinimumSize() const = 0;
    // The setting "Original datetime": keep each file's date and time on its output.
    virtual bool getOriginalDatetime() const = 0;
};
