// An Office Open XML package that the engine optimises (a presentation, document or workbook, or
// such a package embedded in another). The workflow calls, once each and in this order: load,
// itemCount, optimize, save (skipped when optimize answers false), then the two result flags.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class IOptimizableImage;
class ISettings;
class ZipCompression;
struct NestedInfo;
namespace qvng {
class IProgress;
}

// Package kinds, the keys of the settings map.
namespace package_kind {
inline constexpr std::int32_t kPresentation = 1;
inline constexpr std::int32_t kDocument = 2;
inline constexpr std::int32_t kWorkbook = 3;
} // namespace package_kind

// The settings adapter of each package kind; built and held by the workflow, never owned here.
using SettingsMap = std::map<std::int32_t, const ISettings*>;

// The adapter of the kind; a missing (or null) entry fails with std::out_of_range
// "invalid map<K, T> key".
const ISettings& settingsForKind(const SettingsMap& map, std::int32_t packageKind);

class IOptimizableStream {
public:
    virtual ~IOptimizableStream() = default;

    // Takes the picture; returns its index.
    virtual std::int32_t addPicture(std::unique_ptr<IOptimizableImage> picture) = 0;
    // Throws std::out_of_range for an index at or past the end.
    virtual IOptimizableImage& picture(std::int32_t index) = 0;
    // Builds the package of the part's kind over the info's files and loads it.
    virtual void addEmbeddedPackage(const NestedInfo& info, const std::u16string& partName, qvng::IProgress& progress,
                                    const SettingsMap& settingsMap) = 0;
    // False when the user cancelled.
    virtual bool optimize(const ISettings& settings, qvng::IProgress& progress) = 0;
    virtual void load() = 0;
    // Work units of optimize: bytes of the source pictures, nested packages included.
    virtual std::int64_t itemCount() = 0;
    virtual void save() = 0;
    virtual std::int32_t dotsPerInch() = 0;
    // Points the relationships of every ".rels" entry at the new names of renamed parts.
    virtual void updateRelationshipTargets(ZipCompression& zip) = 0;
    virtual bool hasEmbeddedObjects() = 0;
    virtual bool hasFlattenedObjects() = 0;
};
