/*
 * Takes a Word document from reading through picture optimisation to saving. Reading also decides
 * how saving works: checkBlipLayout settles whether the stored pictures may be rewritten or
 * "WordDocument" is copied whole, and the same flag decides whether optimize touches them. A read
 * that stops after the FIB leaves fullyRead_ false, which blocks the later steps. While saving,
 * dataFullyCollected makes a similar choice for "Data", between rebuilding it and appending to a
 * full copy.
 */
#include "engine/doc/WordDocument.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "engine/doc/BinTable.h"
#include "engine/doc/CharSPRMs.h"
#include "engine/doc/DataStream.h"
#include "engine/doc/FKPCHPX.h"
#include "engine/doc/FieldTable.h"
#include "engine/doc/FKPPAPX.h"
#include "engine/doc/MainStream.h"
#include "engine/doc/TableStream.h"
#include "engine/errors/Exception.h"
#include "engine/officedrawing/Blip.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/officedrawing/ShapeProperties.h"
#include "engine/ole/OLEStorageException.h"
#include "engine/ole/OLEStreamOutputStream.h"
#include "engine/settings/IProgress.h"
#include "engine/settings/ISettings.h"
#include "engine/versioncheck/MSOfficeSavedFile.h"
#include "engine/versioncheck/NewVersion.h"

namespace {

constexpr std::int16_t kWordMagic = 0x6A62;
constexpr std::uint8_t kPictureCharacter = 0x01;
constexpr std::uint16_t kPMHMainDoc = 0x0004; // DOP: a mail-merge main document
const std::u16string kObjectPool = u"ObjectPool";

} // namespace

WordDocument::WordDocument(std::u16string sourcePath, std::u16string outputPath, bool requireOfficeSaved,
                           bool allowNewVersion, bool requireWordSaved)
    : CompoundFile(std::move(sourcePath), std::move(outputPath)), requireWordSaved_(requireWordSaved) {
    // Built only for the check in its constructor, which reports by throwing; the object itself is
    // dropped at once.
    if (!allowNewVersion)
        NewVersion{storage()};
    if (requireOfficeSaved)
        MSOfficeSavedFile{storage()};
    try {
        read();
    } catch (...) {
        // The destructor does not run for a half-built object, so release takes the parts down
        // here in its own order.
        release();
        throw;
    }
}

// Defined here because destroying the unique_ptr members needs the complete types, which the
// header only declares.
WordDocument::~WordDocument() = default;

bool WordDocument::isEncrypted() const { return main_ && main_->fib().isEncrypted(); }

bool WordDocument::isComplex() const { return main_ && main_->fib().isComplex(); }

bool WordDocument::isCreatedByWord() const { return main_ && main_->magicRevised() == kWordMagic; }

void WordDocument::read() {
    main_ = std::make_unique<MainStream>(storage());
    if (isEncrypted() || isComplex() || (requireWordSaved_ && !isCreatedByWord()))
        return;
    data_ = std::make_unique<DataStream>(storage());
    table0_ = std::make_unique<TableStream>(storage(), u"0Table");
    table1_ = std::make_unique<TableStream>(storage(), u"1Table");
    // "0Table" is used only when the FIB names it and it opened. Otherwise "1Table" serves, even
    // if the FIB named the other; the reverse fallback does not exist.
    if (main_->whichTableStream() == 0 && table0_->isOpen())
        table_ = table0_.get();
    else if (table1_->isOpen())
        table_ = table1_.get();
    else
        throw Exception(new DamagedFileDetail(u"Table stream not found"));
    readPictureStore();
    const std::uint64_t end = largestBlipEnd();
    // The furthest BLIP must end exactly at cbMac: one at 4096 with 1000 bytes needs cbMac 5096.
    // Without a BLIP in use the end is 0 and the test is skipped.
    if (end != 0 && end != main_->rglw(0))
        throw UnexpectedStructureException(new StringErrorDetail(u"Content after last BLIP in WordDocument stream"));
    // The body's anchors go in before those of the headers, so they win when both tables hold the
    // same shape id. Both must be loaded before readPages, which hands address_ to the pages.
    address_.readPlc(*table_, main_->fcLcb(2 * FileInfoBlock::kPlcSpaMom), main_->fcLcb(2 * FileInfoBlock::kPlcSpaMom + 1));
    address_.readPlc(*table_, main_->fcLcb(2 * FileInfoBlock::kPlcSpaHdr), main_->fcLcb(2 * FileInfoBlock::kPlcSpaHdr + 1));
    pieces_.read(*table_, main_->fcLcb(2 * FileInfoBlock::kClx), main_->fcLcb(2 * FileInfoBlock::kClx + 1));
    dopFlags_ = readDopFlags(*table_, main_->fcLcb(2 * FileInfoBlock::kDop), main_->fcLcb(2 * FileInfoBlock::kDop + 1));
    readDrawings();
    // The size fixes further down go through the shapes of each BLIP, so shapes and store have to
    // be linked before them.
    linkShapesToStore(entries_, shapes_);
    readPages();
    checkBlipLayout();
    address_.fixStoreShapeSizes(entries_);
    for (const auto& page : chpxPages_)
        page->fixStoreShapeSizes(entries_);
    fullyRead_ = true;
}

void WordDocument::readPages() {
    const BinTable chpx(*table_, main_->fcLcb(2 * FileInfoBlock::kPlcfBteChpx),
                        main_->fcLcb(2 * FileInfoBlock::kPlcfBteChpx + 1));
    for (std::size_t i = 0; i < chpx.count(); ++i) {
        // Page 7 covers bytes 3584 to 4095, so the end becomes at least (7 + 1) * 512 = 4096. A
        // negative page number counts as page 0.
        pagesEnd_ = std::max<std::uint64_t>(pagesEnd_, (std::uint64_t(std::max(chpx.pageNumber(i), 0)) + 1) * 512);
        chpxPages_.push_back(std::make_unique<FKPCHPX>(storage(), *main_, *data_, pieces_, chpx.pageNumber(i), address_,
                                                       lastPosition_));
    }
    const BinTable papx(*table_, main_->fcLcb(2 * FileInfoBlock::kPlcfBtePapx),
                        main_->fcLcb(2 * FileInfoBlock::kPlcfBtePapx + 1));
    for (std::size_t i = 0; i < papx.count(); ++i) {
        pagesEnd_ = std::max<std::uint64_t>(pagesEnd_, (std::uint64_t(std::max(papx.pageNumber(i), 0)) + 1) * 512);
        papxPages_.push_back(std::make_unique<FKPPAPX>(*main_, *data_, papx.pageNumber(i)));
    }
}

std::uint64_t WordDocument::largestBlipEnd() const {
    std::uint64_t end = 0;
    for (const auto& entry : entries_)
        if (entry->isInUse() && entry->blip())
            end = std::max<std::uint64_t>(end, std::uint64_t(entry->getDelayOffset()) + entry->blip()->totalSize());
    return end;
}

void WordDocument::checkBlipLayout() {
    // The save rebuilds "WordDocument" from the first BLIP on out of the store: only when the
    // BLIPs in use tile that tail exactly, and no property page lies in it, is nothing lost.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    for (const auto& entry : entries_)
        if (entry->isInUse() && entry->blip())
            spans.emplace_back(entry->getDelayOffset(), std::uint64_t(entry->getDelayOffset()) + entry->blip()->totalSize());
    storePicturesUsable_ = false;
    if (spans.empty())
        return;
    std::sort(spans.begin(), spans.end());
    // In order of offset, each BLIP must start where the one before ends: 4096 to 5096 followed by
    // 5096 to 7000 passes. A gap or an overlap leaves storePicturesUsable_ false.
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first != spans[i - 1].second)
            return;
    if (spans.back().second != main_->rglw(0))
        return;
    // Set before the last test, so it counts only when storePicturesUsable_ is true as well.
    firstBlipOffset_ = static_cast<std::uint32_t>(spans.front().first);
    const std::uint64_t fcMac = std::uint64_t(main_->fcMin()) + main_->rglw(3);
    if (pagesEnd_ > firstBlipOffset_ || fcMac > firstBlipOffset_)
        return;
    storePicturesUsable_ = true;
}

void WordDocument::requireFullyRead() const {
    if (!fullyRead_)
        throw UnexpectedStructureException(new StringErrorDetail(u"Word document not read"));
}

void WordDocument::addProgressWork(qvng::IProgress& progress) {
    requireFullyRead();
    std::uint64_t total = 0;
    // Counts stored pictures under the same conditions as optimize, so that the announced work
    // matches what is advanced later.
    if (storePicturesUsable_)
        for (const auto& entry : entries_)
            if (entry->isInUse() && entry->blip())
                total += entry->blip()->totalSize();
    for (const auto& page : chpxPages_)
        total += page->pictureWork();
    // The sum is 64 bits wide and is capped, since the progress takes an int: 3000000000 is
    // announced as 2147483647.
    progress.addWork(static_cast<int>(std::min<std::uint64_t>(total, INT32_MAX)), false);
}

bool WordDocument::optimize(const ISettings& settings, qvng::IProgress& progress) {
    requireFullyRead();
    // Only the decision is recorded here; the fields are rewritten in writeObjectPool. A
    // mail-merge main document keeps its objects whatever the setting says.
    if (settings.flattenEmbeddedObjects() && !(dopFlags_ & kPMHMainDoc) && hasSubstorage(kObjectPool))
        keepObjectPool_ = false;
    const double pixels = static_cast<double>(settings.documentDotsPerInch());
    if (storePicturesUsable_)
        for (const auto& entry : entries_) {
            if (!entry->isInUse() || !entry->blip())
                continue;
            // Taken before the picture is optimised, because addProgressWork announced the
            // original size.
            const std::uint32_t size = entry->blip()->totalSize();
            entry->blip()->optimize(*entry, pixels, pixels, kAnchorUnits, kAnchorUnits, settings, progress,
                                    false);
            // A cancel ends the run between pictures, and those already optimised stay changed in
            // memory.
            if (progress.advance(static_cast<int>(std::min<std::uint32_t>(size, INT32_MAX)), false))
                return false;
        }
    for (const auto& page : chpxPages_)
        if (!page->optimizePictures(pixels, pixels, kAnchorUnits, kAnchorUnits, settings, progress))
            return false;
    return true;
}

void WordDocument::save() {
    requireFullyRead();
    try {
        if (hasSubstorage(kObjectPool)) {
            FieldTable fields(*main_, *table_, pieces_);
            // A dry run before any output exists, made whatever the flattening setting is. It only
            // finds out whether there are EMBED fields that could be flattened, and changes
            // nothing in the streams.
            if (fields.markEmbeddedObjects(chpxPages_, true))
                hasEmbeddedObjects_ = fields.anyMarked();
        }
        createOutput();
        // The main stream goes first because writing it settles the new offset and size of each
        // BLIP in the store entries. The object pool comes after both streams, since flattening
        // patches fields in the output of each.
        writeMainStream();
        writeData();
        // The table stream that is not in use, if it opened, is copied unchanged; the one in use
        // is left to writeTableStream.
        if (table_ == table0_.get() && table1_->isOpen())
            table1_->copyAll(storage());
        else if (table_ == table1_.get() && table0_->isOpen())
            table0_->copyAll(storage());
        writeTableStream();
        writeObjectPool();
        storage().copyRemaining(true, false, {});
    } catch (const OLEStorageSharingException&) {
        // A sharing failure skips release, so the document stays loaded and a further save still
        // passes requireFullyRead.
        throw;
    } catch (...) {
        release();
        throw;
    }
}

void WordDocument::writeMainStream() {
    // optimize left the stored pictures alone under this same flag, so their old offsets and sizes
    // still hold in a plain copy.
    if (!storePicturesUsable_) {
        main_->copyAll(storage());
        return;
    }
    // Everything before the first BLIP is kept byte for byte. The BLIPs then follow in store
    // order, which need not be their old order in the stream, so each entry gets a new offset.
    main_->copyHead(storage(), firstBlipOffset_);
    OLEStreamOutputStream out(main_->oleStream());
    std::uint64_t end = 0;
    for (const auto& entry : entries_) {
        if (!entry->isInUse() || !entry->blip())
            continue;
        // Must be read before write moves the output on: a BLIP at 4096 that now takes 900 bytes
        // puts the next one at 4996.
        const std::uint32_t at = main_->outputPosition();
        const std::uint32_t size = entry->blip()->write(*entry, out, true);
        entry->setDelayOffset(at);
        entry->setSize(size);
        end = std::uint64_t(at) + size;
    }
    if (end > UINT32_MAX)
        throw IOException(new StringErrorDetail(u"WordDocument stream too large"));
    // cbMac has to follow the end of the last BLIP, because read rejects a document in which the
    // two differ.
    main_->writeCbMac(static_cast<std::uint32_t>(end));
}

// Decides whether "Data" can be rebuilt from the known pictures and paragraph pages alone. One
// pointer in use that none of them accounts for is enough for false. Pointers are compared by
// where they are stored in "WordDocument", not by the offset they hold.
bool WordDocument::dataFullyCollected() const {
    std::unordered_set<std::uint32_t> collected;
    for (const auto& page : chpxPages_)
        for (const auto& picture : page->pictures())
            if (picture->referencesData())
                collected.insert(picture->picLocationPosition());
    for (const auto& page : papxPages_)
        if (page->hasUncollectedReferences())
            return false;
    // Word leaves sprmCPicLocation on field characters, note marks and the like, where it points
    // nowhere; only a picture character (0x01) or a character flagged as data uses it.
    std::unordered_set<std::uint64_t> seen;
    for (const auto& page : chpxPages_)
        for (std::size_t run = 0; run < page->runCount(); ++run) {
            const std::uint32_t chpx = page->chpxPosition(run);
            if (chpx % 512 == 0)
                continue; // offset 0: the run has no properties of its own
            const bool picture = page->firstCharacter(run) == kPictureCharacter;
            // Runs may share one property block, and the verdict depends on whether the run starts
            // with a picture character. The key therefore carries both: a block at 1000 gives 2001
            // for a picture and 2000 otherwise, and each case is examined once.
            if (!seen.insert(std::uint64_t(chpx) * 2 + (picture ? 1 : 0)).second)
                continue;
            const CharSPRMs sprms(*main_, chpx);
            if (sprms.hasPicLocation() && !sprms.isOle() && (picture || sprms.hasDataFlag()) &&
                !collected.count(sprms.picLocationPosition()))
                return false;
        }
    return true;
}

void WordDocument::writeData() {
    if (!data_->isOpen())
        return;
    if (!dataFullyCollected()) {
        // Some pointer into "Data" is not understood: keep the old stream whole and append only
        // the optimised pictures.
        data_->copyAll(storage());
        data_->oleStream().seekOutput(0, 2);
        for (const auto& page : chpxPages_)
            page->writeData(true);
        return;
    }
    data_->create(storage());
    // With no property pages nothing below would write any content, so the stream is copied from
    // its start.
    if (chpxPages_.empty() && papxPages_.empty()) {
        data_->copyFrom(0);
        return;
    }
    for (const auto& page : papxPages_)
        page->writeData();
    for (const auto& page : chpxPages_)
        page->writeData(false);
}

void WordDocument::writeObjectPool() {
    if (!hasSubstorage(kObjectPool))
        return;
    std::vector<std::int32_t> flattened;
    if (!keepObjectPool_) {
        // A new table is needed because the one in save knew of no shift. The drawing group may
        // have changed size since, and field positions behind it must be patched where they now
        // lie.
        FieldTable fields(*main_, *table_, pieces_, tableShiftFrom_, tableShift_);
        if (fields.markEmbeddedObjects(chpxPages_, false))
            for (const auto& page : chpxPages_)
                page->collectFlattenedObjectIds(fields, flattened);
    }
    // The list stays empty when the objects are kept or the field tables cannot be relied on, and
    // no flattening is reported then.
    hasFlattenedObjects_ = !flattened.empty();
    storage().copySubstorageWithout(kObjectPool, flattened);
}

// Works from the users down to the streams: the pages were built on the main and data streams and
// go before them, and table_ is cleared before the stream it points to. Afterwards the state
// queries answer false and the working steps throw.
void WordDocument::release() {
    chpxPages_.clear();
    papxPages_.clear();
    shapes_.clear();
    shapeDrawing_.clear();
    drawings_.clear();
    entries_.clear();
    blips_.clear();
    data_.reset();
    table_ = nullptr;
    table0_.reset();
    table1_.reset();
    main_.reset();
    fullyRead_ = false;
}
