// The optimisable package of an Excel workbook (.xlsx and its macro, template and add-in
// variants). Load walks from the root relationships to the workbook, from the workbook to its
// sheets and from each sheet to its drawings, embedded objects and embedded Office documents, and
// registers every picture at the settings' document resolution. Workbooks are never flattened and
// their pictures never cropped down. Save writes improved pictures (renamed when their format
// changed), object previews, nested packages and content types into a copy of the source and
// copies that to the output path; the source is never written.
//
// The workflow calls, once each: load, itemCount, optimize, save, then the result flags. Nothing
// is caught: zip, XML, file and nested-package failures pass to the caller.
#pragma once

#include <string>
#include <vector>

#include "engine/package/OptimizableStreamImpl.h"

class XLSX : public OptimizableStreamImpl {
public:
    // Fails with std::out_of_range "invalid map<K, T> key" when the map has no adapter for the
    // kind, and with NewVersionException for a package made by a newer Office (unless allowed).
    XLSX(const std::u16string& sourcePath, const std::u16string& outputPath, std::int32_t packageKind,
         const SettingsMap& settingsMap, qvng::IProgress& progress, bool allowNewVersion);
    ~XLSX() override;

    void load() override;
    void save() override;
    bool needsCroppingFlatteningOff() override { return true; }

    const std::vector<std::u16string>& drawingPartNames() const { return drawingPartNames_; }
    const std::vector<EmbeddedObjectRecord>& objects() const { return objects_; }
    const std::vector<std::shared_ptr<NestedInfo>>& nestedInfos() const { return nestedInfos_; }

private:
    void applyOverlapRule(const std::vector<std::u16string>& sheetParts);

    std::vector<std::u16string> drawingPartNames_;
};

// Registers the workbook driver as the builder of package kind 3 (embedded workbooks are built
// through it). Call once at start-up, before any package is loaded.
void registerWorkbookDriver();
