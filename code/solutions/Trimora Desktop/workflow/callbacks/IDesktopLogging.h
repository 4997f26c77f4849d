// "Enable logging" of the run and the run's PDF log name (empty when logging is off).
#pragma once

#include <string>

class IDesktopLogging {
public:
    virtual ~IDesktopLogging() = default;
    virtual bool isLoggingEnabled() const = 0;
    virtual std::u16string getLogName() const = 0;
};
