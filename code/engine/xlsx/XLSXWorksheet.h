// The handler of one sheet part of a workbook: finds the sheet's DrawingML drawing parts, its
// embedded OLE objects (with their preview pictures in the sheet's VML drawing) and the Office
// documents embedded in it. The sheet is streamed, never held as a whole (see WorksheetScanner).
//
// The owner, factory, settings map and progress are not owned and must outlive the
// call. Zip, parse and temporary-file failures pass to the caller.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/package/EmbeddedObjectRecord.h"
#include "engine/package/IOptimizableStream.h"
#include "engine/package/NestedInfo.h"
#include "engine/xlsx/WorksheetScanner.h"

class ICreateOptimizableImage;
class VMLDrawingPart;
class XMLPart;
class ZipCompression;

class XLSXWorksheet {
public:
    XLSXWorksheet(std::u16string partName, ZipCompression& zip, const SettingsMap* settingsMap,
                  qvng::IProgress* progress);
    ~XLSXWorksheet();
    XLSXWorksheet(const XLSXWorksheet&) = delete;
    XLSXWorksheet& operator=(const XLSXWorksheet&) = delete;

    // Scans the sheet on the first call (drawings, embedded documents, objects); every call appends
    // the sheet's drawing part names to the list.
    void process(IOptimizableStream& owner, std::vector<std::u16string>& drawingPartNames,
                 std::vector<std::shared_ptr<NestedInfo>>& nestedInfos, std::vector<EmbeddedObjectRecord>& objects,
                 std::vector<EmbeddedObjectRecord>& secondObjects, ICreateOptimizableImage& factory);

    const std::u16string& partName() const { return partName_; }
    const std::vector<std::u16string>& drawingIds() const { return drawingIds_; }

private:
    void scanObjects(const std::vector<SheetOleObject>& elements, std::vector<std::shared_ptr<NestedInfo>>& nestedInfos,
                     std::vector<EmbeddedObjectRecord>& objects);
    // The sheet's VML drawing part (empty when it has none), loaded once when asked for.
    const std::u16string& vmlPartName();
    VMLDrawingPart& vmlDrawing();
    // The sheet's relationships part, read once; null when the sheet has none (and so points
    // nowhere).
    XMLPart* relationships();
    std::u16string targetForId(const std::u16string& id);
    void registerPreview(EmbeddedObjectRecord& record, std::vector<EmbeddedObjectRecord>& objects);

    std::u16string partName_;
    ZipCompression& zip_;
    const SettingsMap* settingsMap_;
    qvng::IProgress* progress_;
    IOptimizableStream* owner_ = nullptr;
    ICreateOptimizableImage* factory_ = nullptr;

    std::vector<std::u16string> drawingIds_;
    std::vector<std::u16string> drawingParts_;
    std::unique_ptr<XMLPart> rels_;
    std::unique_ptr<VMLDrawingPart> vml_;
    std::u16string vmlPartName_;
    bool relsLooked_ = false;
    bool vmlLooked_ = false;
    bool scanned_ = false;
};
