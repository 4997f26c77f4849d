/*
 * Reads a 512-byte character property page into run starts and property positions, then walks the
 * runs to find pictures and embedded objects. The constructor does all the reading; the walk keeps
 * a pending drawn object and the start of the current field from run to run, and hands
 * lastPosition on to the next page, so the pages have to be built in order. Optimising works on
 * the collected pictures, and writeData comes after it to append their records to the new "Data".
 */
#include "engine/doc/FKPCHPX.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "engine/doc/FieldTable.h"
#include "engine/doc/MainStream.h"
#include "engine/errors/Exception.h"
#include "engine/ole/OLEStorage.h"
#include "engine/records/LittleEndian.h"
#include "engine/settings/IProgress.h"

namespace {

constexpr std::uint32_t kPageSize = 512;
constexpr std::uint8_t kPicture = 0x01, kDrawn = 0x08, kParagraph = 0x0D, kFieldBegin = 0x13,
                       kFieldSeparator = 0x14, kFieldEnd = 0x15;

} // namespace

FKPCHPX::FKPCHPX(OLEStorage& source, MainStream& main, DataStream& data, const PieceTable& pieces, std::int32_t pn,
                 const FileShapeAddress& address, std::uint32_t& lastPosition)
    : source_(source), data_(data), pieces_(pieces), main_(main), address_(address) {
    if (pn < 0)
        throw UnexpectedStructureException(new DamagedFileDetail(u"Negative property page number"));
    std::uint8_t page[kPageSize];
    const std::uint32_t base = static_cast<std::uint32_t>(pn) * kPageSize;
    main.readExactAt(base, page, kPageSize);
    // The last byte of the page is the run count. It is read as signed, so 128 and above turn
    // negative and leave the page empty, as 0 does.
    const std::int8_t crun = static_cast<std::int8_t>(page[kPageSize - 1]);
    if (crun <= 0)
        return;
    // The crun + 1 positions take 4 bytes each and the runs 1 byte each, and they must stop before
    // the count byte: 101 runs take 509 of the 511 bytes, 102 would take 514.
    if (5u * std::uint32_t(crun) + 4 > kPageSize - 1)
        throw UnexpectedStructureException(new DamagedFileDetail(u"Character property page holds too many runs"));
    rgfc_.resize(std::size_t(crun) + 1);
    for (int i = 0; i <= crun; ++i) {
        const std::uint32_t fc = le::u32(page + 4 * i);
        rgfc_[std::size_t(i)] = fc == 0x600 ? 0x800 : fc;
    }
    // The stored byte is half the offset inside the page: page 3 with byte 200 gives (768 + 200) *
    // 2 = 1936, which is 1536 + 400. A byte of 0 gives a multiple of 512, which the add methods
    // take as a run without properties.
    for (int i = 0; i < crun; ++i)
        chpxPositions_.push_back((std::uint32_t(pn) * 256 + page[4 * (crun + 1) + i]) * 2);
    walkRuns(lastPosition);
}

void FKPCHPX::walkRuns(std::uint32_t& lastPosition) {
    bool drawnPending = false;
    std::uint32_t fieldBegin = 0;
    const std::size_t crun = chpxPositions_.size();
    for (std::size_t i = 0; i < crun; ++i) {
        const std::uint32_t pos = rgfc_[i];
        // A run without text behind it (an empty or damaged page) has no special character.
        if (pos >= main_.inputSize())
            continue;
        const std::uint8_t c = main_.u8At(pos);
        if (c == kPicture) {
            drawnPending = false;
            addPicture(i, false);
            lastPosition = pos;
        } else if (c == kDrawn) {
            drawnPending = true;
            lastPosition = pos;
        } else if (c == kParagraph) {
            if (!drawnPending) {
                lastPosition = pos;
                continue;
            }
            // After a drawn object the character just before the paragraph mark is tested. A zero
            // there is taken as the high byte of a 16-bit character, so the byte below it is read
            // as well.
            std::uint32_t p = rgfc_[i] - 1;
            std::uint8_t b = main_.u8At(p);
            if (b == 0 && p > 0)
                b = main_.u8At(--p);
            // The picture is looked up under the previous run, so the first run of a page has none
            // to add. Passing skipParse keeps it out of pictureWork and optimizePictures.
            if (b == kPicture && i > 0)
                addPicture(i - 1, true);
            drawnPending = false;
            lastPosition = p;
        } else if (c == kFieldBegin) {
            fieldBegin = pos;
            lastPosition = pos;
        } else if (c == kFieldSeparator) {
            // Looks for separator, picture and field end side by side. With an 8-bit separator at
            // 1000 the other two lie at 1001 and 1002; in 16-bit text the zero at 1001 sets wide
            // and they lie at 1002 and 1004.
            bool wide = false;
            std::uint32_t p = pos + 1;
            std::uint8_t b = p < main_.inputSize() ? main_.u8At(p) : 0;
            if (b == 0) {
                wide = true;
                ++p;
                b = p < main_.inputSize() ? main_.u8At(p) : 0;
            }
            if (b == kPicture) {
                p += 1 + (wide ? 1 : 0);
                if (p < main_.inputSize() && main_.u8At(p) == kFieldEnd) {
                    // No begin mark was noted on this page, so it is assumed to lie one character
                    // before the previous run. For the first run, lastPosition from the page
                    // before stands in for that run's start.
                    if (fieldBegin == 0) {
                        const std::uint32_t x = i == 0 ? lastPosition : rgfc_[i - 1];
                        fieldBegin = x - (wide ? 2 : 1);
                    }
                    // The object number comes from the separator's run, while the picture may have
                    // a run of its own, so the separator's index is saved before i moves.
                    const std::size_t separatorRun = i;
                    const std::uint32_t picturePos = p - (wide ? 2 : 1);
                    // A picture that starts the next run has its properties there. Moving i on
                    // also keeps the loop from adding the same picture a second time.
                    if (i + 1 < crun && picturePos == rgfc_[i + 1])
                        ++i;
                    addPicture(i, false);
                    addEmbeddedObject(separatorRun, fieldBegin);
                }
            }
            // Cleared so that a later separator cannot take over the start of this field.
            fieldBegin = 0;
            lastPosition = p;
        } else {
            drawnPending = false;
            lastPosition = pos;
        }
    }
}

void FKPCHPX::addPicture(std::size_t run, bool skipParse) {
    if (chpxPositions_[run] % kPageSize == 0)
        return; // no properties of its own: nothing points anywhere
    pictures_.push_back(
        std::make_unique<CharacterPropertyExceptions>(main_, data_, chpxPositions_[run], skipParse, address_));
}

void FKPCHPX::addEmbeddedObject(std::size_t run, std::uint32_t fieldBegin) {
    if (chpxPositions_[run] % kPageSize == 0)
        return;
    EmbeddedObjectEntry entry;
    entry.record = std::make_unique<CharacterPropertyExceptions>(main_, chpxPositions_[run]);
    entry.fieldBegin = fieldBegin;
    // The name is an underscore and the object number as a signed decimal: 1234 gives "_1234",
    // 0xFFFFFFFE gives "_-2".
    entry.isIcon = source_.objectInfoFlag(u"_" + [&] {
        const std::string n = std::to_string(static_cast<std::int32_t>(entry.record->objectNumber()));
        return std::u16string(n.begin(), n.end());
    }());
    if (!entry.isIcon && !pieces_.empty()) {
        static constexpr char kPackage[] = " EMBED Package";
        // Holds exactly the 14 characters of kPackage without its closing zero, which is why the
        // comparison below goes by sizeof code.
        char code[14] = {};
        try {
            // Starts behind the begin mark. The width is asked anew for each character, since the
            // code may run on into a piece of the other width; of a wide character just the low
            // byte is kept.
            std::uint32_t d = fieldBegin + (pieces_.isUnicodeAt(fieldBegin) ? 2 : 1);
            for (char& ch : code) {
                const bool wide = pieces_.isUnicodeAt(d);
                ch = static_cast<char>(main_.u8At(d));
                d += wide ? 2 : 1;
            }
            entry.isPackage = std::memcmp(code, kPackage, sizeof code) == 0;
        } catch (const Exception&) {
            // An unreadable field code counts as no package, and the object is still recorded.
            entry.isPackage = false;
        }
    }
    embedded_.push_back(std::move(entry));
}

std::uint8_t FKPCHPX::firstCharacter(std::size_t run) const {
    const std::uint32_t pos = rgfc_.at(run);
    return pos < main_.inputSize() ? main_.u8At(pos) : 0;
}

// Matches by the byte position of the begin mark, so nothing is collected until the table has
// marked its fields.
void FKPCHPX::collectFlattenedObjectIds(const FieldTable& fields, std::vector<std::int32_t>& ids) const {
    for (const EmbeddedObjectEntry& e : embedded_)
        if (fields.isMarkedAt(e.fieldBegin))
            ids.push_back(static_cast<std::int32_t>(e.record->objectNumber()));
}

// Uses the same filter as optimizePictures, so the sizes reported there as progress are the ones
// summed here.
std::uint64_t FKPCHPX::pictureWork() const {
    std::uint64_t total = 0;
    for (const auto& p : pictures_)
        if (p->isOptimizable())
            total += p->blip().totalSize();
    return total;
}

bool FKPCHPX::optimizePictures(double pixelsX, double pixelsY, double unitsX, double unitsY, const ISettings& settings,
                               qvng::IProgress& progress) {
    for (const auto& p : pictures_) {
        if (!p->isOptimizable())
            continue;
        // Taken before the blip is optimised, so that the progress step matches the size
        // pictureWork counted.
        const std::uint32_t size = p->blip().totalSize();
        p->blip().optimize(p->entry(), pixelsX, pixelsY, unitsX, unitsY, settings, progress, false);
        // A true result from advance ends the pass, and the caller gets false. The clamp keeps a
        // 32-bit size within int.
        if (progress.advance(static_cast<int>(std::min<std::uint32_t>(size, INT32_MAX)), false))
            return false;
    }
    return true;
}

void FKPCHPX::fixStoreShapeSizes(const StoreEntryList& entries) const {
    for (const auto& p : pictures_)
        p->fixStoreShapeSizes(entries);
}

void FKPCHPX::writeData(bool onlyChanged) {
    for (const auto& p : pictures_)
        p->writeData(onlyChanged);
}
