// The workbook's drawings after reading: picture store, shapes and their sizes, the pictures'
// optimisation and the flattening of embedded objects.
#include "engine/xls/WorkBook.h"

#include <algorithm>
#include <climits>

#include "engine/officedrawing/Blip.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/officedrawing/ShapeProperties.h"
#include "engine/ole/OLEStorage.h"
#include "engine/settings/IProgress.h"
#include "engine/settings/ISettings.h"
#include "engine/xls/BIFFDrawing.h"

namespace {

constexpr double kTwipsPerInch = 1440;

int progressUnits(std::uint64_t bytes) { return static_cast<int>(std::min<std::uint64_t>(bytes, INT_MAX)); }

} // namespace

void WorkBook::readDrawings() {
    for (const auto& drawing : drawings_) {
        drawing->parse();
        if (drawing->isGroup())
            drawing->readPictureStore(storeEntries_, blips_);
    }
    for (const auto& drawing : drawings_) {
        if (drawing->isGroup())
            continue;
        drawing->readShapes(lastAnchor_);
        // Pictures of charts inside sheets, and of shapes whose table spans two records, stay.
        if (drawing->depth() > 1 || drawing->splitsPropertyTable())
            for (const auto& shape : drawing->shapes())
                frozen_.insert(shape->blipIndex());
        for (const BIFFDrawing::Object& object : drawing->objects())
            if (records_[object.record].isAcrobatObject())
                if (const ShapeProperties* shape = drawing->shapeBefore(object.offset))
                    acrobat_.insert(shape->blipIndex());
        linkShapesToStore(storeEntries_, drawing->shapes());
    }
}

void WorkBook::addProgressWork(qvng::IProgress& progress) const {
    std::uint64_t sum = 0;
    for (const auto& entry : storeEntries_)
        if (entry->isInUse() && entry->blip())
            sum += entry->blip()->totalSize();
    progress.addWork(progressUnits(sum), false);
}

void WorkBook::collectEmbeddedObjects(OLEStorage& storage, std::vector<std::u16string>& names) {
    visitObjects(storage, names, true);
}

bool WorkBook::optimizePictures(const ISettings& settings, qvng::IProgress& progress, OLEStorage& storage,
                                std::vector<std::u16string>& dropList, bool flatten) {
    const double pixelsPerInch = settings.documentDotsPerInch();
    for (std::size_t i = 0; i < storeEntries_.size() && pixelsPerInch > 0; ++i) {
        FileBlipStoreEntry& entry = *storeEntries_[i];
        const auto n = static_cast<std::int32_t>(i + 1);
        Blip* blip = entry.blip();
        if (!entry.isInUse() || !blip || frozen_.count(n) || (!flatten && acrobat_.count(n)))
            continue;
        const std::uint32_t units = blip->totalSize();
        blip->optimize(entry, pixelsPerInch, pixelsPerInch, kTwipsPerInch, kTwipsPerInch, settings, progress,
                       false);
        if (progress.advance(progressUnits(units), false))
            return false;
    }
    if (flatten)
        visitObjects(storage, dropList, false);
    return true;
}

// An embedded object is listed when its storage exists; flattening cuts its OBJ record down to
// the sub-records before the picture formula, and only when they have the expected layout, so
// that no object is left pointing at a storage that is gone.
void WorkBook::visitObjects(OLEStorage& storage, std::vector<std::u16string>& names, bool collectOnly) {
    for (BIFFRecord& r : records_) {
        if (!r.isType(BIFFRecord::kOBJ))
            continue;
        const auto name = r.embeddedStorageName();
        if (!name || !storage.hasSubstorage(*name))
            continue;
        if (collectOnly) {
            names.push_back(*name);
        } else if (r.canFlatten()) {
            r.flatten();
            names.push_back(*name);
        }
    }
}
