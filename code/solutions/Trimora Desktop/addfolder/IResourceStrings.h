// The add-folder wizard's formatted texts.
#pragma once

#include <cstddef>
#include <string>

class IResourceStrings {
public:
    virtual ~IResourceStrings() = default;

    // "Files selected: 30"
    virtual std::u16string selectedText(std::size_t count) const = 0;
    // "(Total: 10020)"
    virtual std::u16string totalText(std::size_t total) const = 0;
    // The limit warning, with the limit in its three places.
    virtual std::u16string limitText(std::size_t limit) const = 0;
};
