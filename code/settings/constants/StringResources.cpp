#include "settings/constants/StringResources.h"

#include <mutex>

std::u16string EnglishStringResources::loadString(int id) const {
    switch (id) {
    case IDS_BACKUP_MODIFIER:
        return u"(Trimora Backup)";
    case IDS_COPY_MODIFIER:
        return u"(Trimora Copy)";
    case IDS_PROFILE_NAME_IN_USE:
        return u"This profile name is already used. Please make the name unique before saving the profile.";
    case IDS_DEPLOYED_PROFILE:
        return u"Deployed Profile";
    case IDS_DEPLOYED_SUFFIX:
        return u"(deployed)";
    case IDS_DEFAULT_PROFILE:
        return u"Default";
    default:
        return {};
    }
}

namespace {
std::mutex tableMutex;
std::shared_ptr<const IStringResources>& table() {
    static std::shared_ptr<const IStringResources> t = std::make_shared<EnglishStringResources>();
    return t;
}
} // namespace

std::shared_ptr<const IStringResources> stringResources() {
    std::lock_guard lock(tableMutex);
    return table();
}

void setStringResources(std::shared_ptr<const IStringResources> newTable) {
    std::lock_guard lock(tableMutex);
    table() = newTable ? std::move(newTable) : std::make_shared<EnglishStringResources>();
}

std::u16string loadString(int id) { return stringResources()->loadString(id); }
