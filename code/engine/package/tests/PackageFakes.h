// Test doubles for the package tests: settings with switchable answers, a progress sink, a
// scripted picture that logs what is done to it, and a factory that makes such pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/picture/ICreateOptimizableImage.h"
#include "engine/settings/IProgress.h"
#include "engine/settings/ISettings.h"

// Stands in for the settings, progress and picture interfaces, so that a package can be driven
// without real image work. The settings answer with constants, except for cropping and flatten,
// which a test may flip. The picture compresses nothing: its public fields decide what it reports,
// and each optimize call and its destruction add a line to a log the caller owns. That log must
// outlive the picture.
struct FakeSettings : ISettings {
    std::string name = "settings";
    bool cropping = true;
    bool flatten = true;
    bool deleteCroppedAreas() const override { return cropping; }
    bool allowResizing() const override { return true; }
    int documentDotsPerInch() const override { return 150; }
    bool flattenEmbeddedObjects() const override { return flatten; }
    bool allowJPEGConversion() const override { return true; }
    int minimumPixelCount() const override { return 0; }
    int jpegFileQualityLevel() const override { return 5; }
    int jpegQualityLevel() const override { return 5; }
    double losslessRatioThreshold() const override { return 0.5; }
    bool reservedFlag() const override { return false; }
    bool keepMetadata() const override { return false; }
    int screenHeight() const override { return 800; }
    int screenWidth() const override { return 1280; }
    bool optimizeImagesOnSlideMasters() const override { return true; }
    bool allowQuantization() const override { return true; }
};

struct FakeProgress : qvng::IProgress {
    void complete() override {}
    void addWork(int, bool) override {}
    bool advance(int, bool) override { return false; }
};

// Logs "optimize <name> crop=<0|1> flatten=<0|1>" and "delete <name>".
class ScriptedPicture : public IOptimizableImage {
public:
    ScriptedPicture(std::string name, std::vector<std::string>& log, std::int32_t sourceSize = 100)
        : name_(std::move(name)), log_(log), sourceSize_(sourceSize) {}
    // Logging the destruction shows when an owner let go of the picture, relative to the other
    // logged steps.
    ~ScriptedPicture() override { log_.push_back("delete " + name_); }

    bool cancel = false;
    bool improved = false;
    std::int32_t sourceKind = kPNG;
    std::int32_t resultKind = kPNG;
    TempFilePtr source;
    TempFilePtr result;
    std::vector<QVRectangle> crops;

    // An index that addPlacement did not hand out throws std::out_of_range; a negative one turns
    // into a huge value in the cast and throws as well.
    QVRectangle getCrop(std::int32_t index) const override { return crops.at(static_cast<std::size_t>(index)); }
    bool isCropChanged(std::int32_t) const override { return false; }
    // The index returned is the position in crops: 0 for the first call, 1 for the second. The
    // second rectangle is dropped.
    std::int32_t addPlacement(const QVRectangle& crop, const QVRectangle&) override {
        crops.push_back(crop);
        return static_cast<std::int32_t>(crops.size()) - 1;
    }
    void setDotsPerInch(std::int32_t) override {}
    TempFilePtr getSourceFile() const override { return source; }
    bool optimize(const ISettings& settings, qvng::IProgress&, std::int32_t* status) override {
        // A picture "p" under default settings logs "optimize p crop=1 flatten=1", with " status"
        // added when the caller passed a pointer. The pointer is not written to.
        log_.push_back("optimize " + name_ + " crop=" + std::to_string(settings.deleteCroppedAreas()) +
                       " flatten=" + std::to_string(settings.flattenEmbeddedObjects()) +
                       (status ? " status" : ""));
        // The log line comes first, so a cancelled call still shows in the log.
        return !cancel;
    }
    bool isImproved() const override { return improved; }
    TempFilePtr getResultFile() const override { return result; }
    // Both kinds start as kPNG, so this is false until a test sets one of them.
    bool isKindChanged() const override { return resultKind != sourceKind; }
    std::int32_t getResultKind() const override { return resultKind; }
    std::int32_t getSourceSize() const override { return sourceSize_; }

    // A result file holding the bytes.
    void setResult(const std::string& bytes) {
        // A fresh temporary file for each call, so a holder of an earlier result keeps its own
        // file and bytes.
        result = std::make_shared<TempFile>();
        trmtest::writeFile(std::filesystem::path(result->getPath()), bytes);
        improved = true;
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
    std::int32_t sourceSize_;
};
