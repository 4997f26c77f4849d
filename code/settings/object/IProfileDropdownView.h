// A combo box of profile names as the drop-down presenter drives it.
#pragma once

#include <cstdint>
#include <string>

class IProfileDropdownView {
public:
    virtual void addItem(const std::u16string& text) = 0;
    virtual void clear() = 0;
    virtual void select(std::int32_t index) = 0;

protected:
    ~IProfileDropdownView() = default;
};
