// Source of the built-in profile's display name (in the user's language).
#pragma once

#include <string>

class ITRMDefaultProfileName {
public:
    virtual ~ITRMDefaultProfileName() = default;
    virtual std::u16string getName() const = 0;
};
