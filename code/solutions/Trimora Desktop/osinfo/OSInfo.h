// The running system's name for the error report, as fixed English text in every language.
#pragma once

#include <string>

#include "utils/OSVersion.h"

class OSInfo : public qvutils::OSVersion {
public:
    using OSVersion::OSVersion;

    // The distribution with its version ("Debian GNU/Linux 12 (bookworm)"); "Unknown" when the
    // system does not say.
    std::u16string name() const;
    // The kernel ("Linux 6.1.0-18-amd64 x86_64"); empty when unknown.
    std::u16string kernel() const;
};
