/*
 * Holds three optional records in memory and has the derived class's load() fill them before the
 * first access. Setters change only the records here.
 */
#include "engine/tags/FileTagBase.h"

void FileTagBase::ensureLoaded() {
    if (loaded_)
        return;
    load();
    // Set after load() returns, so a load that throws is tried again on the next access.
    loaded_ = true;
}

void FileTagBase::setLastOptimizedSize(const LastOptimizedSize& size) {
    // Loading first matters: a later load could overwrite the new value.
    ensureLoaded();
    size_ = size;
}

bool FileTagBase::getLastOptimizedSize(LastOptimizedSize& size) {
    ensureLoaded();
    // An absent record leaves the caller's object untouched.
    if (!size_)
        return false;
    size = *size_;
    return true;
}

void FileTagBase::setSettingsInfo(const SettingsInfo& settings) {
    ensureLoaded();
    settings_ = settings;
}

bool FileTagBase::getSettingsInfo(SettingsInfo& settings) {
    ensureLoaded();
    if (!settings_)
        return false;
    settings = *settings_;
    return true;
}

void FileTagBase::setVersionInfo(const VersionInfo& version) {
    ensureLoaded();
    version_ = version;
}

bool FileTagBase::getVersionInfo(VersionInfo& version) {
    ensureLoaded();
    if (!version_)
        return false;
    version = *version_;
    return true;
}
