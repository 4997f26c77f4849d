/*
 * Carries the record that a special character's sprmCPicLocation points at, from reading to
 * rewriting. The constructor takes the operand from CharSPRMs, then reads the PICF and, unless
 * told to skip, the shapes, store entry and blip behind it. fixStoreShapeSizes hands the sizes
 * found there to shapes of the given store entries. writeData appends the record to the data
 * stream's output and puts its new position into the operand in the main stream.
 */
#include "engine/doc/CharacterPropertyExceptions.h"

#include <cmath>
#include <vector>

#include "engine/doc/CharSPRMs.h"
#include "engine/doc/DataStream.h"
#include "engine/doc/FileShapeAddress.h"
#include "engine/doc/MainStream.h"
#include "engine/doc/WordClientAnchorReader.h"
#include "engine/doc/WordDocument.h"
#include "engine/errors/Exception.h"
#include "engine/officedrawing/DrawingIds.h"
#include "engine/officedrawing/ShapeProperties.h"
#include "engine/ole/OLEStreamOutputStream.h"
#include "engine/records/LittleEndian.h"

CharacterPropertyExceptions::CharacterPropertyExceptions(MainStream& main, std::uint32_t chpxPosition) : main_(main) {
    const CharSPRMs sprms(main, chpxPosition);
    picLocation_ = sprms.picLocation();
    picLocationPosition_ = sprms.picLocationPosition();
}

CharacterPropertyExceptions::CharacterPropertyExceptions(MainStream& main, DataStream& data, std::uint32_t chpxPosition,
                                                         bool skipParse, const FileShapeAddress& address)
    : skipParse_(skipParse), data_(&data), main_(main) {
    const CharSPRMs sprms(main, chpxPosition);
    if (!sprms.hasPicLocation() || !data.isOpen()) {
        isOle_ = sprms.isOle();
        picLocation_ = sprms.picLocation();
        return;
    }
    picLocation_ = sprms.picLocation();
    picLocationPosition_ = sprms.picLocationPosition();
    if (sprms.isPicture()) {
        isPicture_ = true;
        // A PICF that cannot be read makes this no picture, without an error to the caller.
        try {
            data.readExactAt(picLocation_, picf_.data(), kPicfHeadSize);
        } catch (const Exception&) {
            isPicture_ = false;
            return;
        }
        if (!skipParse_)
            readShapeContainer(address);
        // Tests the member again, not the parameter, because readShapeContainer may have set it.
        // The record must then lie whole in the stream: location 100 with lcb 500 needs 600 bytes.
        if (skipParse_ && data.inputSize() < std::uint64_t(picLocation_) + le::u32(picf_.data()))
            isPicture_ = false;
    } else if (sprms.isData()) {
        readDataLength();
    } else if (sprms.isOle()) {
        isOle_ = true;
    }
}

CharacterPropertyExceptions::~CharacterPropertyExceptions() = default;

// The length counts from picLocation_ and so includes its own four bytes. For a record that is no
// picture, writeData relies on dataRecordFits_ before copying.
void CharacterPropertyExceptions::readDataLength() {
    dataLength_ = data_->u32At(picLocation_);
    // A negative or oversized length is not a record this engine can carry.
    dataRecordFits_ = dataLength_ <= INT32_MAX && std::uint64_t(picLocation_) + dataLength_ <= data_->inputSize();
}

void CharacterPropertyExceptions::readShapeContainer(const FileShapeAddress& address) {
    const std::uint16_t cbHeader = le::u16(picf_.data() + 4);
    const std::uint32_t lcb = le::u32(picf_.data());
    // Summed in 64 bits so that a damaged location cannot wrap round and pass the range checks.
    const std::uint64_t containerAt = std::uint64_t(picLocation_) + cbHeader;
    InputStream& in = data_->input();
    Record header;
    bool hasContainer = false;
    if (cbHeader >= kPicfHeadSize && containerAt + 8 <= data_->inputSize()) {
        header.readHeaderAt(in, static_cast<std::uint32_t>(containerAt));
        hasContainer = header.type() == odraw::kSpContainer && header.isContainer();
    }
    // Without a shape container the record is carried as plain data, its first four bytes serving
    // as the length.
    if (!hasContainer) {
        isPicture_ = false;
        readDataLength();
        return;
    }
    shapeContainerSize_ = header.length() + 8;
    const std::uint64_t recordEnd = std::uint64_t(picLocation_) + lcb;
    // Unlike a missing container, this failure leaves the constructor.
    if (containerAt + shapeContainerSize_ > recordEnd)
        throw UnexpectedStructureException(new DamagedFileDetail(u"Picture shape runs past its record"));
    records_.readTree(in, static_cast<std::uint32_t>(containerAt));
    records_.assignDepths(0, 1);
    WordClientAnchorReader reader(address, WordDocument::kAnchorUnits, WordDocument::kAnchorUnits);
    buildShapes(records_, in, reader, WordDocument::kAnchorUnits, WordDocument::kAnchorUnits, shapes_);

    const std::uint64_t fbseAt = containerAt + shapeContainerSize_;
    Record fbse;
    // With no room for a store entry the shapes stay as read, but skipParse_ is set and the
    // constructor goes on to check the record's length.
    if (fbseAt + 8 + FileBlipStoreEntry::kBodySize > recordEnd) {
        skipParse_ = true;
        return;
    }
    fbse.readHeaderAt(in, static_cast<std::uint32_t>(fbseAt));
    if (fbse.type() != odraw::kFBSE || fbse.length() < FileBlipStoreEntry::kBodySize ||
        fbse.bodyEnd() > recordEnd) {
        skipParse_ = true;
        return;
    }
    entry_.read(in);
    entry_.setKeptBlipType(fbse.instance());
    blip_.readHeader(in, static_cast<std::uint32_t>(fbseAt + 8 + FileBlipStoreEntry::kBodySize));
    entry_.setBlip(&blip_);
    if (shapes_.empty())
        return;
    // Shown at the PICF's goal size, scaled by mx and my (1/1000).
    std::int32_t w = le::i16(picf_.data() + 28), h = le::i16(picf_.data() + 30);
    // A scale of 0 means unscaled; mx 500 turns a width of 1440 into 720.
    const std::uint16_t mx = le::u16(picf_.data() + 32), my = le::u16(picf_.data() + 34);
    if (mx != 0)
        w = static_cast<std::int32_t>(std::trunc(mx / 1000.0 * w));
    if (my != 0)
        h = static_cast<std::int32_t>(std::trunc(my / 1000.0 * h));
    for (const auto& shape : shapes_)
        shape->setAnchor(0, 0, w, h);
    blip_.addShape(shapes_.front().get());
}

void CharacterPropertyExceptions::fixStoreShapeSizes(const StoreEntryList& entries) const {
    if (!isOptimizable())
        return;
    for (const auto& entry : entries) {
        if (!entry->blip())
            continue;
        for (ShapeProperties* storeShape : entry->blip()->shapes()) {
            const QVIntRectangle r = storeShape->displayRect();
            // A right and bottom both equal to kAnchorUnits mark a shape still to be sized; other
            // rectangles are kept.
            if (r.right != WordDocument::kAnchorUnits || r.bottom != WordDocument::kAnchorUnits)
                continue;
            const ShapeProperties* same = nullptr;
            for (const auto& own : shapes_)
                if (own->sharesPictureWith(*storeShape)) {
                    same = own.get();
                    break;
                }
            // The size comes from the first own shape with the same picture, or else, if the blip
            // ids match, from this blip's first picture shape.
            QVIntRectangle rect;
            if (same)
                rect = same->displayRect();
            else if (!(entry->blip()->matchesUid(entry_.getUid()) && blip_.firstPictureShapeRect(rect)))
                continue;
            storeShape->setAnchor(rect.left, rect.top, rect.right, rect.bottom);
            // At most one shape is resized per entry and call.
            break;
        }
    }
}

void CharacterPropertyExceptions::writeData(bool onlyChanged) {
    if (onlyChanged && !(isOptimizable() && blip_.isChanged()))
        return;
    // Nothing is written for such a record, and its operand keeps the old location.
    if (!isPicture_ && !dataRecordFits_)
        return;
    OLEStream& out = data_->oleStream();
    const std::uint32_t newPos = out.outputPosition();
    if (!isOptimizable()) {
        main_.writeU32At(newPos, picLocationPosition_);
        data_->copyRange(picLocation_, isPicture_ ? le::u32(picf_.data()) : dataLength_);
        return;
    }
    const std::uint16_t cbHeader = le::u16(picf_.data() + 4);
    std::vector<std::uint8_t> head(cbHeader);
    data_->readExactAt(picLocation_, head.data(), cbHeader);
    // Changed shapes must reach records_ before the loop below writes the records out.
    for (const auto& shape : shapes_)
        if (shape->isChanged())
            shape->writeBack(records_);
    if (records_.empty())
        throw std::out_of_range("picture record without shape records");
    OLEStreamOutputStream sink(out);
    InputStream& source = data_->input();
    out.write(head.data(), cbHeader);
    for (std::size_t i = 0; i < records_.size(); ++i)
        records_[i].write(sink, source, true);
    // The lengths are known once the picture is written; header, entry and lcb are patched then.
    const std::uint32_t fbseAt = out.outputPosition();
    std::uint8_t fbse[8] = {};
    out.write(fbse, 8);
    // The offset is that of the shape container: newPos 1000 and a 68-byte header give 1068.
    entry_.setDelayOffset(newPos + cbHeader);
    entry_.write(sink);
    const std::uint32_t blipSize = blip_.write(entry_, sink, true);
    const std::uint32_t end = out.outputPosition();
    // Entry header, entry body and blip must account for every byte written since fbseAt, or the
    // lengths patched below would be wrong.
    if (end - fbseAt != 8 + FileBlipStoreEntry::kBodySize + blipSize)
        throw IOException(new StringErrorDetail(u"Picture record written short"));
    entry_.setSize(blipSize);
    entry_.putHeader(fbse, FileBlipStoreEntry::kBodySize + blipSize);
    out.writeAt(fbse, fbseAt, 8);
    entry_.write(sink); // right behind the header just patched
    std::uint8_t lcb[4];
    le::put32(lcb, end - newPos);
    out.writeAt(lcb, newPos, 4);
    // Comes after the size check, so a record that failed it is never pointed at.
    main_.writeU32At(newPos, picLocationPosition_);
    // The patches moved the output position back; the next record must start at the end of this
    // one.
    out.seekOutput(end, 0);
}
