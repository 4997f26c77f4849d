// One stored picture of an Office drawing ([MS-ODRAW] OfficeArtBlip): its record header, identifiers
// and metafile header or tag byte, where its data lies in its stream, and the shapes that show it.
// The picture can be optimised (cut to what its shapes show, resampled to the size at which they
// show it, re-encoded, the smallest candidate kept) and its record written back, with or without
// the new data.
//
// A record too short for its header, or of a type this engine does not know, is carried over byte
// for byte and never optimised. Candidates go to temporary files made when first needed and
// deleted with the Blip. The source stream and the shapes belong to the host and must outlive it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/metafile/QVIntRectangle.h"
#include "engine/officedrawing/CropData.h"
#include "engine/streams/TempFile.h"

class FileBlipStoreEntry;
class ISettings;
class InputStream;
class RasterImage;
class RasterImageWrapper;
class ShapeProperties;
namespace qvng {
class IProgress;
}
namespace trmaengine {
class OutputStream;
}

class Blip {
public:
    using Uid = std::array<std::uint8_t, 16>;

    Blip();
    ~Blip();
    Blip(const Blip&) = delete;
    Blip& operator=(const Blip&) = delete;

    // Reads the record's header, identifiers and metafile header or tag byte at position and keeps
    // the stream. Returns the record size (8 + length). Stream failures pass on; a record too long
    // for 32 bits throws IOException "Short read getting BLIP".
    std::uint32_t readHeader(InputStream& stream, std::uint32_t position);

    void addShape(ShapeProperties* shape) { shapes_.push_back(shape); }
    const std::vector<ShapeProperties*>& shapes() const { return shapes_; }
    // 8 + the record length (as it will be written).
    std::uint32_t totalSize() const { return length_ + 8; }
    // The record starts at position.
    bool startsAt(std::uint32_t position) const;
    // Equal to the picture's identifier (rgbUid2 once written with a second one, else rgbUid1).
    bool matchesUid(const std::uint8_t uid[16]) const;
    // The display rectangle of the first shape with a pib property.
    bool firstPictureShapeRect(QVIntRectangle& rect) const;

    // Optimises the picture for its shapes: pixelsX pixels show unitsX anchor units horizontally,
    // likewise vertically. keepLossless forbids JPEG. When a candidate is smaller than the stored
    // data, the record becomes a JPEG or PNG record with that data (25-byte header, one identifier:
    // the MD4 of the data), the store entry follows (type, size, identifier), and unless the
    // unchanged picture won, the shapes' crop properties are rewritten for the cut picture.
    // FatalImageException passes on; any other failure leaves record, entry and shapes unchanged
    // (a picture left for its metadata is told to progress).
    void optimize(FileBlipStoreEntry& entry, double pixelsX, double pixelsY, double unitsX, double unitsY,
                  const ISettings& settings, qvng::IProgress& progress, bool keepLossless);

    // Writes the header, identifiers and metafile header or tag byte; with data also the data (the
    // chosen candidate when changed, else the stored bytes from pictureSource, or from the
    // picture's own stream when none is given). Returns the header length, or 8 + length with data.
    // An unchanged WMF record longer than its header and stored size is shortened to them, and the
    // entry's size follows.
    std::uint32_t write(FileBlipStoreEntry& entry, trmaengine::OutputStream& out, bool withData,
                        InputStream* pictureSource = nullptr);

    // The chosen candidate: the palette one, else the unchanged picture re-encoded, else the
    // resampled one.
    TempFilePtr resultFile() const;
    bool isChanged() const { return changed_; }
    std::uint16_t type() const { return type_; }
    std::uint16_t instance() const { return static_cast<std::uint16_t>(versionInstance_ >> 4); }
    std::uint32_t dataSize() const { return dataSize_; }
    std::uint32_t dataSizeAsRead() const { return dataSizeAsRead_; }
    std::uint32_t recordSizeAsRead() const { return recordSizeAsRead_; }
    std::uint32_t headerLength() const { return headerLength_; }

private:
    struct Candidate {
        TempFilePtr file;
        Uid uid{};
        std::uint32_t size = 0;
    };
    // What optimising the picture makes: a store may list millions of pictures, and most are
    // never optimised.
    struct Optimised {
        Candidate lossless;  // A: the unchanged picture, lossless
        Candidate resampled; // B
        Candidate palette;   // C
        std::vector<CropData> crops;
        bool useLossless = false;
        bool usePalette = false;
    };
    // Made on first use.
    Optimised& optimised();
    // The 34-byte header of a metafile record ([MS-ODRAW] OfficeArtMetafileHeader), kept as read.
    using MetafileHeader = std::array<std::uint8_t, 34>;
    // Its fields cbSize, cbSave and compression; 0 for other pictures.
    std::uint32_t metafileSize() const;
    std::uint32_t savedSize() const;
    std::uint8_t compression() const;

    bool isMetafile() const;
    RasterImage* decode(const ISettings& settings);
    void optimizePicture(RasterImage& picture, FileBlipStoreEntry& entry, double pixelsX, double pixelsY,
                         double unitsX, double unitsY, const ISettings& settings, bool keepLossless);
    // Cuts away what no shape shows (when the settings delete cropped areas), rewriting the crops,
    // then resamples to the largest size a shape shows (unless noResampling).
    void planResize(RasterImageWrapper& wrapper, double pixelsX, double pixelsY, double unitsX, double unitsY,
                    const ISettings& settings, bool noResampling);
    void save(RasterImage& picture, Candidate& candidate, int format);
    void writeHeader(trmaengine::OutputStream& out);

    // Largest first, so that the fields of the many pictures a store may list pack tightly.
    InputStream* stream_ = nullptr;
    std::vector<ShapeProperties*> shapes_;
    std::unique_ptr<Optimised> optimised_;
    std::unique_ptr<MetafileHeader> metafileHeader_; // metafiles only
    Uid uid1_{};
    Uid uid2_{};
    std::uint32_t dataPosition_ = 0;
    std::uint32_t dataSize_ = 0;
    std::uint32_t headerLength_ = 0;
    std::uint32_t length_ = 0;
    std::uint32_t dataSizeAsRead_ = 0;
    std::uint32_t recordSizeAsRead_ = 0;
    std::uint16_t versionInstance_ = 0;
    std::uint16_t type_ = 0;
    std::uint8_t tag_ = 0xFF;
    bool changed_ = false;
    bool hasSecondUid_ = false;
    bool opaque_ = false; // carried over byte for byte
};
