/*
 * Keeps a menu as a vector of items that own their popups; the three public insertions differ only
 * in the Item they hand to one bounds-checked insert.
 */
#include "extension/ContextMenu.h"

bool ContextMenu::insert(std::size_t position, Item item) {
    if (position > items_.size())
        return false;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
    return true;
}

bool ContextMenu::insertCommand(std::size_t position, unsigned id, std::u16string caption) {
    return insert(position, Item{Kind::Command, id, std::move(caption), {}, nullptr});
}

bool ContextMenu::insertPopup(std::size_t position, unsigned id, std::u16string caption, std::string iconName,
                              ContextMenu*& popup) {
    auto menu = std::make_unique<ContextMenu>();
    // Taken before ownership moves into the Item. The pointer survives later shifts of the vector
    // because the menu itself is on the heap; if the insertion fails, popup stays untouched.
    ContextMenu* created = menu.get();
    if (!insert(position, Item{Kind::Popup, id, std::move(caption), std::move(iconName), std::move(menu)}))
        return false;
    popup = created;
    return true;
}

bool ContextMenu::insertSeparator(std::size_t position, unsigned id) {
    return insert(position, Item{Kind::Separator, id, {}, {}, nullptr});
}
