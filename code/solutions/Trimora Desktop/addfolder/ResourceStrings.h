// The add-folder wizard's texts from the desktop string table.
#pragma once

#include "addfolder/IResourceStrings.h"

class ResourceStrings : public IResourceStrings {
public:
    std::u16string selectedText(std::size_t count) const override;
    std::u16string totalText(std::size_t total) const override;
    std::u16string limitText(std::size_t limit) const override;
};
