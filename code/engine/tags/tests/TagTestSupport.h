// Shared bits of the tag tests: small compound files and packages, custom properties set by hand,
// the independent readers of the properties (Python's olefile and zipfile), and settings to tag with.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/settings/ISettings.h"

namespace tagtest {

std::u16string wide(const std::filesystem::path& p);
std::string narrow(const std::u16string& s);

// A compound file with the streams (name, bytes) in its root.
void makeCompoundFile(const std::filesystem::path& path, const std::map<std::u16string, std::string>& streams = {
                                                            {u"WordDocument", std::string(3000, 'w')}});

// A package made by Python's zipfile from (entry name, text) pairs.
void makePackage(const std::filesystem::path& path, const std::map<std::string, std::string>& entries);
// The entries of a minimal Word package; "_rels/.rels" gets the relationship Ids given.
std::map<std::string, std::string> minimalPackage(const std::vector<std::string>& relationshipIds = {"rId1"});

// Sets the custom properties (name, type, value) of the package through a fresh CustomProperties
// object, saves and commits.
void setCustomProperties(const std::filesystem::path& path,
                         const std::vector<std::array<std::u16string, 3>>& properties);

// Lines of the independent readers (see the scripts in code/engine/docprops/tests/fixtures/).
// With readable given, a file the reader cannot read sets it false instead of failing the test.
std::vector<std::string> userPropertiesByPython(const std::filesystem::path& path, bool* readable = nullptr);
std::vector<std::string> customPropertiesByPython(const std::filesystem::path& path);
// The reader of compound files or of packages over many files with one start of Python: for each
// file, whether the reader read it and its lines (the reader's complaint when it did not).
struct PropertyListing {
    bool readable = false;
    std::vector<std::string> lines;
};
std::vector<PropertyListing> propertiesByPython(const std::vector<std::filesystem::path>& paths, bool compound);

// Settings with every answer a plain field.
struct FakeSettings : ISettings {
    bool deleteCropped = true, resizing = true, flatten = true, jpegConversion = true;
    int dpi = 160, quality = 7, width = 1280, height = 800;

    bool deleteCroppedAreas() const override { return deleteCropped; }
    bool allowResizing() const override { return resizing; }
    int documentDotsPerInch() const override { return dpi; }
    bool flattenEmbeddedObjects() const override { return flatten; }
    bool allowJPEGConversion() const override { return jpegConversion; }
    int minimumPixelCount() const override { return 0; }
    int jpegFileQualityLevel() const override { return quality; }
    int jpegQualityLevel() const override { return quality; }
    double losslessRatioThreshold() const override { return 0; }
    bool reservedFlag() const override { return false; }
    bool keepMetadata() const override { return false; }
    int screenHeight() const override { return height; }
    int screenWidth() const override { return width; }
    bool optimizeImagesOnSlideMasters() const override { return false; }
    bool allowQuantization() const override { return false; }
};

} // namespace tagtest
