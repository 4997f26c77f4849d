// The optimisation tag of an Open XML package: the custom properties "TrimoraVersion",
// "TrimoraLastOptimized" and "TrimoraSettings" (texts of TagCodec.h, type "lpwstr"). Reading
// opens the package read-only; write() rewrites it through a temporary sibling and keeps every
// other custom property and every entry's time.
#pragma once

#include <memory>
#include <string>

#include "engine/tags/FileTagBase.h"

class ChilkatZip;
class CustomProperties;

class FileTagOOXML : public FileTagBase {
public:
    explicit FileTagOOXML(std::u16string path);
    ~FileTagOOXML() override;

    // Nothing happens unless the tag was loaded and holds something. Zip and XML failures pass to
    // the caller.
    void write() override;

    static const std::u16string kVersionProperty;
    static const std::u16string kSizeProperty;
    static const std::u16string kSettingsProperty;

protected:
    // A file that is not a zip archive throws the zip layer's exception; a property that does not
    // decode is absent.
    void load() override;

private:
    void reopen();

    std::u16string path_;
    std::unique_ptr<ChilkatZip> zip_;
    std::unique_ptr<CustomProperties> properties_;
};
