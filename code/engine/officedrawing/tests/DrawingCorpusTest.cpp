// The drawing layer on real presentations: every picture store entry, stored picture and shape is
// read; unchanged pictures are written back byte for byte; every picture is optimised for the
// shapes that show it and its new record reads back as a picture.
#include <gtest/gtest.h>

#include <future>
#include <sstream>

#include "DrawingBytes.h"
#include "StreamTestUtil.h"
#include "TestSupport.h"
#include "engine/errors/Exception.h"
#include "engine/images/RasterImage.h"
#include "engine/md4/MD4Digest.h"
#include "engine/officedrawing/Blip.h"
#include "engine/officedrawing/DrawingIds.h"
#include "engine/officedrawing/DrawingShapes.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/officedrawing/IClientAnchorReader.h"
#include "engine/officedrawing/ShapeProperties.h"
#include "engine/ole/OLEStorage.h"
#include "engine/ole/OLEStreamInputStream.h"
#include "engine/ppt/CurrentUser.h"
#include "engine/ppt/Document.h"
#include "engine/records/ExactIO.h"
#include "engine/records/LittleEndian.h"
#include "engine/streams/MemoryInputStream.h"
#include "platform/os/Files.h"

namespace {

namespace fs = std::filesystem;

// PowerPoint's 8-byte anchor: top, left, right, bottom as 16-bit values.
class SlideAnchor : public IClientAnchorReader {
public:
    // The stream has top before left, while the rectangle takes left first, hence the swapped
    // offsets. The values are signed, since a shape may start above or to the left of the slide.
    QVIntRectangle read(InputStream& stream, std::int32_t) override {
        std::uint8_t b[8];
        readExact(stream, b, 8, u"Short read getting anchor");
        return QVIntRectangle(le::i16(b + 2), le::i16(b), le::i16(b + 4), le::i16(b + 6));
    }
    std::uint32_t anchorSize() const override { return 8; }
};

// What one file yields, passed from its worker to the test. The field order matters, because the
// test fills this in by position when a file fails.
struct Outcome {
    std::string file;
    int shapes = 0, pictures = 0, changed = 0;
    std::string problem;
};

std::string md4Of(const std::string& data) {
    MD4Digest d;
    d.update(data.data(), data.size());
    std::uint8_t out[16];
    d.final(out);
    return std::string(reinterpret_cast<char*>(out), 16);
}

// Notes a failure instead of asserting, as walk() runs on a worker thread and the test reports the
// result afterwards. Only the first problem of a file is kept.
void check(Outcome& o, bool ok, const std::string& what) {
    if (!ok && o.problem.empty())
        o.problem = what;
}

// Loads the document, collects store entries and the slide size, builds the shapes, then reads the
// pictures and links the two. Only after that is each picture written unchanged, optimised and
// written again. A file that cannot be loaded as a plain presentation returns early with zero
// counts and no problem, and one without a Pictures stream returns with its shapes alone.
Outcome walk(const fs::path& path) {
    Outcome o;
    o.file = path.filename().string();
    OLEStorage storage;
    storage.open(os::fromNativePath(path.string()));
    std::unique_ptr<CurrentUser> user;
    std::unique_ptr<Document> document;
    try {
        user = std::make_unique<CurrentUser>(storage);
        document = std::make_unique<Document>(storage);
        if (user->headerToken() != CurrentUser::kPlainToken || !document->load(user->offsetToCurrentEdit()))
            return o;
    } catch (const Exception&) {
        return o; // not a presentation this layer reads; the record tests cover the reasons
    }
    RecordList& records = document->records();
    // These stand until a record of type 0x03E9 supplies the real width and height in its first 8
    // bytes.
    std::int32_t slideWidth = 5760, slideHeight = 4320;
    StoreEntryList entries;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].type() == 0x03E9) {
            std::uint8_t b[8];
            document->input().seek(static_cast<std::int32_t>(records[i].bodyPosition()), 0);
            readExact(document->input(), b, 8, u"DocumentAtom");
            slideWidth = le::i32(b);
            slideHeight = le::i32(b + 4);
        } else if (records[i].type() == odraw::kFBSE) {
            // Every entry is added, used or not, because shapes refer to entries by their position
            // in this list.
            entries.push_back(std::make_unique<FileBlipStoreEntry>());
            entries.back()->readAt(document->input(), records[i].bodyPosition());
            entries.back()->setKeptBlipType(records[i].instance());
        }
    }
    ShapeList shapes;
    SlideAnchor reader;
    // Waits until the loop is done, since the slide size may be replaced during it.
    buildShapes(records, document->input(), reader, slideWidth, slideHeight, shapes);
    o.shapes = static_cast<int>(shapes.size());

    Stream pictures(u"Pictures");
    if (!pictures.oleStream().open(storage, u"Pictures"))
        return o;
    OLEStreamInputStream in(pictures.oleStream());
    // A copy of the whole stream, taken up front, gives the original bytes to compare each
    // rewritten picture with.
    const std::string source = [&] {
        std::string s(pictures.oleStream().inputSize(), '\0');
        in.seek(0, 0);
        readExact(in, s.data(), static_cast<std::uint32_t>(s.size()), u"Pictures");
        return s;
    }();
    std::vector<std::unique_ptr<Blip>> blips;
    for (auto& e : entries) {
        // An unused entry gets no picture and has no usable offset to read from, but it keeps its
        // place in the list so that the numbering holds.
        if (!e->isInUse())
            continue;
        blips.push_back(std::make_unique<Blip>());
        blips.back()->readHeader(in, e->getDelayOffset());
        e->setBlip(blips.back().get());
    }
    // Needs the entries to have their pictures already, and must come before optimising, which
    // works from the shapes linked to each picture.
    linkShapesToStore(entries, shapes);
    o.pictures = static_cast<int>(blips.size());

    drawingtest::TestSettings settings;
    // Off by default in TestSettings, and switched on so that real pictures go through colour
    // reduction too.
    settings.quantize = true;
    for (auto& e : entries) {
        Blip* blip = e->blip();
        if (!blip)
            continue;
        const std::uint32_t at = e->getDelayOffset();
        // totalSize() includes the 8-byte record header, so this is the complete record at that
        // offset.
        const std::string original = source.substr(at, blip->totalSize());
        streamtest::StringOutputStream unchanged;
        blip->write(*e, unchanged, true);
        // An unchanged record comes back as it was, only a WMF record cut to its stored size.
        check(o,
              unchanged.bytes == original.substr(0, unchanged.bytes.size()) &&
                  (unchanged.bytes.size() == original.size() || blip->type() == odraw::kBlipWMF),
              "unchanged picture written differently at " + std::to_string(at));

        drawingtest::QuietProgress progress;
        blip->optimize(*e, 1280, 960, slideWidth, slideHeight, settings, progress, false);
        if (!blip->isChanged())
            continue;
        ++o.changed;
        streamtest::StringOutputStream out;
        blip->write(*e, out, true);
        // A rewritten picture has one identifier, so its data starts at 8 + 16 + 1 = 25, and the
        // identifier at 8 must be the MD4 of that data.
        const std::string data = out.bytes.substr(25);
        check(o, out.bytes.size() == e->getSize() && md4Of(data) == out.bytes.substr(8, 16),
              "new record inconsistent at " + std::to_string(at));
        try {
            // Reads the new data as the format its record type claims, 2 for JPEG and 1 for PNG. A
            // type that no longer fits its data shows up here as an exception.
            MemoryInputStream d(data.data(), static_cast<std::uint32_t>(data.size()));
            RasterImage back(d, static_cast<std::uint32_t>(data.size()),
                             blip->type() == odraw::kBlipJPEG ? 2 : 1, false);
        } catch (const Exception& ex) {
            check(o, false, "new picture does not decode: " + std::string(ex.what()));
        }
    }
    return o;
}

TEST(DrawingCorpus, PresentationsPicturesAndShapes) {
    TRM_REQUIRE_CORPUS("office");
    std::vector<std::future<Outcome>> jobs;
    for (const fs::path& f : trmtest::corpusFiles("office", {".ppt"}))
        jobs.push_back(std::async(std::launch::async, [f] {
            try {
                return walk(f);
            } catch (const Exception& e) {
                // Keeps one failing file from ending the whole run: its message becomes the
                // problem and its counts stay at zero.
                return Outcome{f.filename().string(), 0, 0, 0, std::string("failed: ") + e.what()};
            }
        }));
    int shapes = 0, pictures = 0, changed = 0;
    for (auto& j : jobs) {
        // Results are collected in file order whichever worker finishes first, so the printed
        // lines keep that order and never mix.
        const Outcome o = j.get();
        EXPECT_EQ(o.problem, "") << o.file;
        shapes += o.shapes;
        pictures += o.pictures;
        changed += o.changed;
        std::cout << o.file << ": " << o.shapes << " shapes, " << o.pictures << " pictures, " << o.changed
                  << " optimised\n";
    }
    // Files that cannot be read pass quietly, so without these two checks a run that read no
    // shapes or optimised nothing would still succeed.
    EXPECT_GT(shapes, 0);
    EXPECT_GT(changed, 0);
    std::cout << "total: " << shapes << " shapes, " << pictures << " pictures, " << changed << " optimised\n";
}

} // namespace
