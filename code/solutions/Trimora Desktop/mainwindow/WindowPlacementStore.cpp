/*
 * Reads and writes one binary registry value of the current user, opening the registry anew for
 * each call.
 */
#include "mainwindow/WindowPlacementStore.h"

#include "platform/registry/RegistryTypes.h"
#include "settings/constants/RegistryNames.h"
#include "settings/store/RegistryAccess.h"

namespace {

// Load and save both take the key from here, so they cannot drift apart.
std::u16string placementKey() { return std::u16string(registryRootPath) + std::u16string(regSectionPlacement); }

} // namespace

std::optional<std::string> WindowPlacementStore::load() {
    RegistryAccess registry;
    std::string bytes;
    if (!registry.openForRead(registry::RootKey::CurrentUser, placementKey(), false) ||
        !registry.readRaw(regValueWindowPlacement, bytes, 1))
        return std::nullopt;
    return bytes;
}

bool WindowPlacementStore::save(std::string_view bytes) {
    RegistryAccess registry;
    // The value is written only once the key has opened; either failure gives false.
    return registry.openForWrite(placementKey()) && registry.writeRaw(regValueWindowPlacement, registry::REG_BINARY, bytes);
}
