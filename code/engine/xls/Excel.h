// The driver of one Excel 97-2003 workbook (.xls, .xlt): reads it at construction, optimises the
// pictures of its sheets (flattening embedded objects when the settings ask and the file has a
// "\001CompObj" stream), and writes a new compound file with the "Workbook" stream rewritten and
// every other element copied (the storages of flattened objects left out).
//
// Calling order: construct, isEncrypted, addProgressWork, optimize, save, hasEmbeddedObjects /
// hasFlattenedObjects. The output file is complete when the driver is destroyed or
// commitOutput is called.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ole/CompoundFile.h"

class ISettings;
class WorkBook;
namespace qvng {
class IProgress;
}

class Excel : public CompoundFile {
public:
    // Opens the source and runs the checks (NewVersionException unless allowNewVersion,
    // MSOfficeSavedFileException when requireOfficeSaved), then reads the workbook
    // (OldVersionException for a "Book" stream; structure and stream failures pass on).
    Excel(std::u16string sourcePath, std::u16string outputPath, bool requireOfficeSaved, bool allowNewVersion);
    ~Excel() override;

    bool isEncrypted() const;
    void addProgressWork(qvng::IProgress& progress);
    // False when cancelled.
    bool optimize(const ISettings& settings, qvng::IProgress& progress);
    void save();
    bool hasEmbeddedObjects() const { return hasEmbeddedObjects_; }
    bool hasFlattenedObjects() const { return !dropList_.empty(); }

    WorkBook* workBook() { return workBook_.get(); }

private:
    void release();

    bool flatten_ = false;
    std::unique_ptr<WorkBook> workBook_;
    std::vector<std::u16string> dropList_;
    bool hasEmbeddedObjects_ = false;
};
