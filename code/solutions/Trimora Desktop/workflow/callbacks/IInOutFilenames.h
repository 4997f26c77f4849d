// The current file's paths and destination state, as the controller keeps them for its entry.
#pragma once

#include <string>

class IInOutFilenames {
public:
    virtual ~IInOutFilenames() = default;
    // The file being read (a converted stand-in while one is optimised).
    virtual void setInputPath(const std::u16string& path) = 0;
    virtual std::u16string getInputPath() const = 0;
    // Where the result was placed.
    virtual void setOutputPath(const std::u16string& path) = 0;
    virtual std::u16string getOutputPath() const = 0;
    // Where the original was backed up; empty when no backup was made.
    virtual void setBackupPath(const std::u16string& path) = 0;
    virtual std::u16string getBackupPath() const = 0;
    virtual void setDestinationState(int state) = 0;
    virtual int getDestinationState() const = 0;
};
