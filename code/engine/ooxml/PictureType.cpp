/*
 * Tells a picture's format from its leading bytes, whatever its name or declared content type
 * says. sniffPictureType extracts the part to a temporary file and passes the head to
 * pictureTypeFromBytes, which compares signatures.
 */
#include "engine/ooxml/PictureType.h"

#include <cstdio>
#include <memory>

#include "engine/streams/TempFile.h"
#include "engine/zip/ZipCompression.h"
#include "platform/os/Files.h"

int pictureTypeFromBytes(const unsigned char* b, std::size_t count) {
    if (count < 4) return 1;
    auto two = [b](unsigned char x, unsigned char y) { return b[0] == x && b[1] == y; };
    // The TIFF byte order marks, "II" and "MM".
    if (two(0x49, 0x49) || two(0x4D, 0x4D)) return 4;
    if (two(0x42, 0x4D)) return 5;
    if (two(0x89, 0x50)) return 2;
    if (two(0xFF, 0xD8)) return 3;
    if (two(0xD7, 0xCD)) return 7;
    // Plain WMF and EMF share their first two bytes, so all four are compared.
    if (b[0] == 0x01 && b[1] == 0x00 && b[2] == 0x09 && b[3] == 0x00) return 7;
    if (b[0] == 0x01 && b[1] == 0x00 && b[2] == 0x00 && b[3] == 0x00) return 8;
    return 1;
}

int sniffPictureType(ZipCompression& zip, const std::u16string& mediaPartName) {
    if (mediaPartName.empty()) return 1;
    TempFile file;
    zip.open();
    zip.extractEntry(mediaPartName, file);
    zip.endRead();
    std::FILE* f = os::openFile(file.getPath(), "rb");
    if (!f) return 1;
    unsigned char head[4] = {};
    std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return pictureTypeFromBytes(head, n);
}
