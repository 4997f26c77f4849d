// The optimisable package of a PowerPoint presentation (.pptx and its macro, show and template
// variants). Load walks the presentation from the root relationships to every slide, master and
// layout and lets a PPTXSlide record their pictures, nested packages and embedded objects. The
// pictures are shown at the resolution at which the whole slide fits the target screen. Save
// writes improved pictures, changed crops, converted or kept objects, nested packages and content
// types into a copy of the source and copies that to the output path; the source is never
// written.
//
// The workflow calls, once each: load, itemCount, optimize, save, then the result flags. Nothing
// is caught: zip, XML, file and nested-package failures pass to the caller.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/package/OptimizableStreamImpl.h"

class PPTXSlide;

class PPTX : public OptimizableStreamImpl {
public:
    // Fails with std::out_of_range "invalid map<K, T> key" when the map has no adapter for the
    // kind, and with NewVersionException for a package made by a newer Office (unless allowed).
    PPTX(const std::u16string& sourcePath, const std::u16string& outputPath, std::int32_t packageKind,
         const SettingsMap& settingsMap, qvng::IProgress& progress, bool allowNewVersion);
    ~PPTX() override;

    void load() override;
    void save() override;
    // The resolution at which the whole slide fits the target screen; the settings' document
    // resolution when the slide has no usable size.
    std::int32_t dotsPerInch() override;
    bool needsCroppingFlatteningOff() override { return false; }

    double slideWidth() const { return slideWidth_; }
    double slideHeight() const { return slideHeight_; }
    const std::vector<EmbeddedObjectRecord>& objects() const { return objects_; }
    const std::vector<std::shared_ptr<NestedInfo>>& nestedInfos() const { return nestedInfos_; }

private:
    class SaveHost;

    // Uses of pictures that a slide layout or master shows, when those are not optimised.
    std::set<std::int32_t> masterUses() const;
    // The changed crops of the uses written, each part loaded and stored once.
    void writeCrops(ZipCompression& zip, const std::vector<std::size_t>& written);
    std::unique_ptr<PPTXSlide> handlerFor(const std::u16string& partName, double width, double height);

    double slideWidth_ = 0.0;
    double slideHeight_ = 0.0;
};

// Registers the presentation driver as the builder of package kind 1 (embedded presentations are
// built through it). Call once at start-up, before any package is loaded.
void registerPresentationDriver();
