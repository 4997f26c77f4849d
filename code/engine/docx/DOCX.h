// The optimisable package of a Word document (.docx and its macro, template and nested variants).
// Load hands the document part, its headers and its footers to their handlers, which record the
// pictures, embedded objects and embedded Office packages; pictures are shown at the settings'
// document resolution. Word packages are never flattened and their pictures never cropped down.
// Save writes improved pictures (renamed when their format changed), object previews, nested
// packages and content types into a copy of the source, removes the embedded workbooks of charts
// when the settings flatten objects, and copies the result to the output path; the source is
// never written.
//
// The workflow calls, once each: load, itemCount, optimize, save, then the result flags. Nothing
// is caught: zip, XML, file and nested-package failures pass to the caller.
#pragma once

#include <string>
#include <vector>

#include "engine/package/OptimizableStreamImpl.h"

class DOCX : public OptimizableStreamImpl {
public:
    // Fails with std::out_of_range "invalid map<K, T> key" when the map has no adapter for the
    // kind, and with NewVersionException for a package made by a newer Office (unless allowed).
    DOCX(const std::u16string& sourcePath, const std::u16string& outputPath, std::int32_t packageKind,
         const SettingsMap& settingsMap, qvng::IProgress& progress, bool allowNewVersion);
    ~DOCX() override;

    void load() override;
    void save() override;
    bool needsCroppingFlatteningOff() override { return true; }

    const std::vector<std::u16string>& headerPartNames() const { return headers_; }
    const std::vector<std::u16string>& footerPartNames() const { return footers_; }
    const std::vector<EmbeddedObjectRecord>& objects() const { return objects_; }
    const std::vector<EmbeddedObjectRecord>& pictObjects() const { return secondObjects_; }
    const std::vector<std::shared_ptr<NestedInfo>>& nestedInfos() const { return nestedInfos_; }
    const std::vector<ChartWorkbook>& chartWorkbooks() const { return chartWorkbooks_; }

private:
    void writeBackObjectPreview(ZipCompression& zip, const EmbeddedObjectRecord& record,
                                RelationshipUpdates& updates, std::vector<RenameListEntry>& renames);

    std::vector<std::u16string> headers_;
    std::vector<std::u16string> footers_;
};

// Registers the document driver as the builder of package kind 2 (embedded documents are built
// through it). Call once at start-up, before any package is loaded.
void registerDocumentDriver();
