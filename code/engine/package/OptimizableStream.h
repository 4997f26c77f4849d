// The generic part of an optimisable package: its pictures (one per distinct picture part), the
// packages embedded in it, the decision to flatten embedded objects and the parts renamed on
// save. The drivers derive from OptimizableStreamImpl, which adds paths, settings and the lists
// their part handlers fill.
//
// Ownership: the package owns its pictures (and through them their source files) and its nested
// packages; settings, settings map and progress belong to the caller and must outlive it.
// Nothing here catches: zip, XML, file and version failures pass to the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/package/IOptimizableStream.h"
#include "engine/zip/ExpansionBudget.h"

class OptimizableStream;

// Builds the driver of a package kind over a source and an output path. The drivers' library
// registers one per kind (at start-up, before any package is loaded); nested packages are built
// through it.
using PackageBuilder = std::function<std::unique_ptr<OptimizableStream>(
    const std::u16string& sourcePath, const std::u16string& outputPath, std::int32_t packageKind,
    const SettingsMap& settingsMap, qvng::IProgress& progress, bool allowNewVersion)>;
// An empty builder removes the registration.
void registerPackageBuilder(std::int32_t packageKind, PackageBuilder builder);
// Registers the driver class, built from the builder's arguments, for the package kind.
template <class Driver>
void registerPackageDriver(std::int32_t packageKind) {
    registerPackageBuilder(packageKind, [](const std::u16string& source, const std::u16string& output, std::int32_t kind,
                                           const SettingsMap& map, qvng::IProgress& progress, bool allowNewVersion) {
        return std::unique_ptr<OptimizableStream>(new Driver(source, output, kind, map, progress, allowNewVersion));
    });
}

class OptimizableStream : public IOptimizableStream {
public:
    OptimizableStream();
    // Deletes the pictures in list order, then the nested packages.
    ~OptimizableStream() override;
    OptimizableStream(const OptimizableStream&) = delete;
    OptimizableStream& operator=(const OptimizableStream&) = delete;

    std::int32_t addPicture(std::unique_ptr<IOptimizableImage> picture) override;
    IOptimizableImage& picture(std::int32_t index) override;
    // The part's Office kind picks the driver (Word: document, PowerPoint: presentation, Excel:
    // workbook), built with allowNewVersion false and one level deeper in this package's
    // expansion budget (ZipNestingTooDeepException past its depth); a missing settings adapter
    // fails with "invalid map<K, T> key" before the package is added. A package whose load fails
    // stays in the list.
    void addEmbeddedPackage(const NestedInfo& info, const std::u16string& partName, qvng::IProgress& progress,
                            const SettingsMap& settingsMap) override;
    // Nested packages first (each optimised with its own kind's settings, then saved), then the
    // pictures; stops at the first that reports a cancel.
    bool optimize(const ISettings& settings, qvng::IProgress& progress) override;
    void load() override {}
    std::int64_t itemCount() override;
    void save() override {}
    // Only presentations answer; the base fails.
    std::int32_t dotsPerInch() override;
    void updateRelationshipTargets(ZipCompression& zip) override;
    bool hasEmbeddedObjects() override { return false; }
    bool hasFlattenedObjects() override { return false; }

    virtual void setFlattening(bool flattening) { flattening_ = flattening; }
    virtual bool flattening() { return flattening_; }
    virtual bool isEncryptedPackage() { return false; }
    // True for packages whose pictures are never cropped down and whose objects are never
    // flattened (documents and workbooks).
    virtual bool needsCroppingFlatteningOff() = 0;
    // The allowance of the file this package lies in; set before load for a package nested in
    // another file, otherwise the package takes one of its own size when it loads.
    void setExpansionBudget(const ExpansionBudget& budget) { expansionBudget_ = budget; }

    std::int32_t pictureCount() const { return static_cast<std::int32_t>(pictures_.size()); }
    std::int32_t nestedPackageCount() const { return static_cast<std::int32_t>(nested_.size()); }
    // Old part name to new part name, ordered by the old name.
    const std::map<std::u16string, std::u16string>& renameMap() const { return renameMap_; }

protected:
    std::vector<std::unique_ptr<IOptimizableImage>> pictures_;
    std::vector<std::pair<std::unique_ptr<IOptimizableStream>, const ISettings*>> nested_;
    bool flattening_ = false;
    std::map<std::u16string, std::u16string> renameMap_;
    std::optional<ExpansionBudget> expansionBudget_;
};
