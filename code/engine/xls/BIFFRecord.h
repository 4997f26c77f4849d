// One BIFF8 record of a workbook stream ([MS-XLS] 2.1.4): 16-bit type, 16-bit size, then the
// data, which stays in the workbook's buffer. OBJ records can be asked about the object they
// describe and cut down when the object is flattened into its picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class BIFFRecord {
public:
    static constexpr std::uint32_t kHeaderSize = 4;
    static constexpr std::uint32_t kMaxDataSize = 8224;
    static constexpr std::uint16_t kBOF = 0x0809;
    static constexpr std::uint16_t kEOF = 0x000A;
    static constexpr std::uint16_t kFILEPASS = 0x002F;
    static constexpr std::uint16_t kBOUNDSHEET = 0x0085;
    static constexpr std::uint16_t kINDEX = 0x020B;
    static constexpr std::uint16_t kEXTSST = 0x00FF;
    static constexpr std::uint16_t kCONTINUE = 0x003C;
    static constexpr std::uint16_t kDEFCOLWIDTH = 0x0055;
    static constexpr std::uint16_t kDEFAULTROWHEIGHT = 0x0225;
    static constexpr std::uint16_t kCOLINFO = 0x007D;
    static constexpr std::uint16_t kROW = 0x0208;
    static constexpr std::uint16_t kMSODRAWINGGROUP = 0x00EB;
    static constexpr std::uint16_t kMSODRAWING = 0x00EC;
    static constexpr std::uint16_t kOBJ = 0x005D;
    static constexpr std::uint16_t kTXO = 0x01B6;
    // A flattened OBJ keeps ftCmo and the two sub-records after it, then an ftEnd.
    static constexpr std::uint16_t kFlattenedObjSize = 38;

    BIFFRecord(std::uint32_t position, std::uint16_t type, std::uint16_t size, const std::uint8_t* data)
        : position_(position), type_(type), size_(size), data_(data) {}

    std::uint32_t position() const { return position_; }
    std::uint16_t type() const { return type_; }
    std::uint16_t size() const { return size_; }
    const std::uint8_t* data() const { return data_; }
    bool isType(std::uint16_t type) const { return type_ == type; }
    // BOUNDSHEET or INDEX: holds stream positions that move when records before them change size.
    bool isPositionRecord() const { return type_ == kBOUNDSHEET || type_ == kINDEX; }

    // OBJ: a picture formula names a PDF document ("AcroExch.Document." or "Acrobat Document").
    bool isAcrobatObject() const;
    // OBJ of an embedded object that flattening may turn into its picture: the name of its
    // storage ("MBD" and 8 hexadecimal digits). None for icons, packages, links and other objects.
    std::optional<std::u16string> embeddedStorageName() const;
    // The first 34 data bytes are ftCmo and two more sub-records, so an ftEnd can follow them.
    bool canFlatten() const;
    void flatten() { flattened_ = true; }
    bool isFlattened() const { return flattened_; }
    // The size as written: 38 once flattened.
    std::uint16_t writtenSize() const { return flattened_ ? kFlattenedObjSize : size_; }

private:
    std::uint32_t position_;
    std::uint16_t type_;
    std::uint16_t size_;
    const std::uint8_t* data_;
    bool flattened_ = false;
};
