/*
 * Keeps the tag as three text properties of an Open XML package. load() opens the zip and its
 * custom properties and parses each text on its own, so one bad value doesn't spoil the others.
 * write() changes the properties already held open, saves them into the zip, commits the zip and
 * opens both again.
 */
#include "engine/tags/FileTagOOXML.h"

#include "engine/docprops/CustomProperties.h"
#include "engine/tags/TagCodec.h"
#include "engine/zip/ChilkatZip.h"

const std::u16string FileTagOOXML::kVersionProperty = u"TrimoraVersion";
const std::u16string FileTagOOXML::kSizeProperty = u"TrimoraLastOptimized";
const std::u16string FileTagOOXML::kSettingsProperty = u"TrimoraSettings";

namespace {

const std::u16string kTextType = u"lpwstr";

} // namespace

FileTagOOXML::FileTagOOXML(std::u16string path) : path_(std::move(path)) {}

FileTagOOXML::~FileTagOOXML() {
    properties_.reset();
    zip_.reset();
}

void FileTagOOXML::reopen() {
    // The properties were built on the old zip, so they go before it is replaced; the destructor
    // keeps the same order.
    properties_.reset();
    zip_ = std::make_unique<ChilkatZip>(path_);
    properties_ = std::make_unique<CustomProperties>(*zip_);
}

void FileTagOOXML::load() {
    reopen();
    auto text = [&](const std::u16string& name) -> const std::u16string* {
        if (!properties_->has(name))
            return nullptr;
        auto p = properties_->get(name);
        // A property of another type counts as absent.
        return p->type == kTextType ? &p->value : nullptr;
    };
    if (const std::u16string* t = text(kVersionProperty))
        version_ = tagcodec::parseVersionText(*t);
    if (const std::u16string* t = text(kSizeProperty))
        if (auto size = tagcodec::parseSizeText(*t))
            size_ = LastOptimizedSize{*size};
    if (const std::u16string* t = text(kSettingsProperty))
        settings_ = tagcodec::parseSettingsText(*t);
}

void FileTagOOXML::write() {
    if (!isLoaded() || (!version_ && !size_ && !settings_))
        return;
    auto put = [&](const std::u16string& name, std::u16string value) {
        auto p = properties_->get(name);
        p->type = kTextType;
        p->value = std::move(value);
    };
    if (version_)
        put(kVersionProperty, tagcodec::versionText(*version_));
    if (size_)
        put(kSizeProperty, tagcodec::sizeText(size_->size));
    if (settings_)
        put(kSettingsProperty, tagcodec::settingsText(*settings_));
    // save() has to come before commit(), which writes out the zip. The reopen() afterwards leaves
    // the object on the new file, ready for another write().
    properties_->save();
    zip_->commit(true);
    reopen();
}
