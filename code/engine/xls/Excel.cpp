/*
 * Drives one workbook from its checks through picture optimisation to the new file. optimize
 * decides on flattening and fills the drop list, and save uses both, so it has to follow optimize.
 * A failure in either drops the workbook and the list before the exception passes on.
 */
#include "engine/xls/Excel.h"

#include "engine/ole/OLEStream.h"
#include "engine/settings/ISettings.h"
#include "engine/versioncheck/MSOfficeSavedFile.h"
#include "engine/versioncheck/NewVersion.h"
#include "engine/xls/WorkBook.h"

Excel::Excel(std::u16string sourcePath, std::u16string outputPath, bool requireOfficeSaved, bool allowNewVersion)
    : CompoundFile(std::move(sourcePath), std::move(outputPath)) {
    // The checks run in the constructors of temporaries, so one that throws keeps the workbook
    // from being read.
    if (!allowNewVersion)
        NewVersion{storage()};
    if (requireOfficeSaved)
        MSOfficeSavedFile{storage()};
    workBook_ = std::make_unique<WorkBook>(storage());
}

Excel::~Excel() = default;

void Excel::release() {
    workBook_.reset();
    dropList_.clear();
}

// Also false once release has dropped the workbook.
bool Excel::isEncrypted() const { return workBook_ && workBook_->isEncrypted(); }

void Excel::addProgressWork(qvng::IProgress& progress) { workBook_->addProgressWork(progress); }

bool Excel::optimize(const ISettings& settings, qvng::IProgress& progress) {
    try {
        OLEStream compObj;
        // Flattening needs both the stream and the setting.
        flatten_ = compObj.open(storage(), u"\u0001CompObj") && settings.flattenEmbeddedObjects();
        std::vector<std::u16string> objects;
        workBook_->collectEmbeddedObjects(storage(), objects);
        hasEmbeddedObjects_ = !objects.empty();
        return workBook_->optimizePictures(settings, progress, storage(), dropList_, flatten_);
    } catch (...) {
        release();
        throw;
    }
}

void Excel::save() {
    try {
        createOutput();
        workBook_->save(storage());
        storage().copyRemaining(false, flatten_, dropList_);
    } catch (...) {
        release();
        throw;
    }
}
