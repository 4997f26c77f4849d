// A context menu as the extension fills it: items by position, each a command with its id, a
// popup holding a menu of its own, or a separator. The host shows it (or, like trimora-shell,
// only looks up the command it was asked for).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class ContextMenu {
public:
    enum class Kind { Command, Popup, Separator };
    struct Item {
        Kind kind = Kind::Command;
        unsigned id = 0;
        std::u16string caption;
        std::string iconName;               // a name of the icon theme; empty for none
        std::unique_ptr<ContextMenu> popup; // the popup's own menu
    };

    // Each insertion puts the item before the one at position (at the end for position ==
    // size()); a position beyond the end fails, leaving the menu as it was.
    bool insertCommand(std::size_t position, unsigned id, std::u16string caption);
    // The popup's own, empty menu through popup.
    bool insertPopup(std::size_t position, unsigned id, std::u16string caption, std::string iconName,
                     ContextMenu*& popup);
    bool insertSeparator(std::size_t position, unsigned id);

    const std::vector<Item>& items() const { return items_; }

private:
    bool insert(std::size_t position, Item item);

    std::vector<Item> items_;
};
