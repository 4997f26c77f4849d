// Where the registry helpers that take one report their failures.
#pragma once

#include <string_view>

#include "platform/os/Win32Error.h"

class RegistryErrorSink {
public:
    virtual ~RegistryErrorSink() = default;
    // what: the key path or value name that failed; code: the Win32 error of the call.
    virtual void registryFailed(std::u16string_view what, os::Win32Error code) = 0;
};
