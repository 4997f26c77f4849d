/*
 * Holds the string table in force behind a mutex and hands it out as a shared pointer, so a
 * reader's table stays alive even if it is replaced meanwhile.
 */
#include "settings/constants/StringResources.h"

#include <mutex>

std::u16string SettingsStringResources::loadString(int id) const { return settingsStrings().text(id); }

namespace {
std::mutex tableMutex;
std::shared_ptr<const IStringResources>& table() {
    // Created on first use, so it does not depend on static initialisation order.
    static std::shared_ptr<const IStringResources> t = std::make_shared<SettingsStringResources>();
    return t;
}
} // namespace

std::shared_ptr<const IStringResources> stringResources() {
    std::lock_guard lock(tableMutex);
    return table();
}

void setStringResources(std::shared_ptr<const IStringResources> newTable) {
    std::lock_guard lock(tableMutex);
    // Null puts the settings' own table back, so the pointer is never empty.
    table() = newTable ? std::move(newTable) : std::make_shared<SettingsStringResources>();
}

std::u16string loadString(int id) { return stringResources()->loadString(id); }
