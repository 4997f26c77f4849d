// What a zip step tells the steps after it (the e-mail step of "Zip and email").
#pragma once

#include <string>

class IZippingInfo {
public:
    virtual ~IZippingInfo() = default;

    // True when two files had the same entry name and one was numbered.
    virtual bool duplicatesNumbered() const = 0;
    virtual std::u16string zipPath() const = 0;
};
