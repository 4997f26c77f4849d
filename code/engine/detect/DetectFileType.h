// Tells what a file really is from its content (and, for encrypted Office packages and zip
// archives, its name). Codes:
//   0 not recognised, 1/2/3 PowerPoint/Word/Excel 97-2003, 4/5/6 PowerPoint/Word/Excel Open XML
//   (also encrypted ones whose extension tells the kind), 7 JPEG, 8 zip, 9 PDF, 10 encrypted Office
//   package of unknown kind, 11 signed Open XML package, 12 TIFF, 13 PNG.
// A missing, unreadable or corrupt file gives 0; the only failure that leaves the constructor is
// OLEStorageSharingException, for a compound file that another process holds open.
#pragma once

#include <cstddef>
#include <string>

class DetectFileType {
public:
    enum Type {
        Unknown = 0,
        PowerPoint97 = 1,
        Word97 = 2,
        Excel97 = 3,
        PowerPointOpenXML = 4,
        WordOpenXML = 5,
        ExcelOpenXML = 6,
        JPEG = 7,
        Zip = 8,
        PDF = 9,
        EncryptedOffice = 10,
        SignedOpenXML = 11,
        TIFF = 12,
        PNG = 13,
    };

    explicit DetectFileType(const std::u16string& path);
    virtual ~DetectFileType() = default;

    int getFileType() const { return type_; }

private:
    int type_ = Unknown;
};

// How much of a file's start the content checks read.
inline constexpr std::size_t kDetectionHeadBytes = 1024;

// Whether a file that begins with these bytes (its first kDetectionHeadBytes, or the whole of a
// shorter file) may be of a recognised type. False means DetectFileType answers 0 for the file,
// with one exception it does not look for: a zip archive with data before its first entry, which
// the zip kit finds by the directory at its end.
bool mayBeRecognisedType(const unsigned char* head, std::size_t size);

// The file is a compound file holding an "EncryptedPackage" stream. False on every failure.
bool isEncryptedOfficePackage(const std::u16string& path);

// The file begins with the compound-file signature but cannot be read whole: its header, sector
// tables or directory are damaged, or the chain or length of a stream in it is. False for a file
// that cannot be opened at all or that another program holds.
bool isDamagedCompoundFile(const std::u16string& path);
