// make_office97_files OUT: writes the large 97-2003 files that the binary drivers' read and save
// figures are taken on, into the folder OUT:
//   atoms.ppt   a presentation whose document stream holds 4 million empty atoms (32 MB)
//   cells.xls   a workbook of one sheet with 1.4 million NUMBER records (24 MB)
//   pictures.ppt a presentation whose picture store lists 1 million pictures, each a PNG of one
//               pixel of its own in "Pictures", shown by no shape (136 MB)
// Measure them with the measuring program, e.g.
//   /usr/bin/time -v build/bench/engine/trimora-bench --out /tmp/out OUT/atoms.ppt
// ("Maximum resident set size" and the milliseconds of its CSV row).
#include <cstdio>
#include <string>

#include "PresentationBytes.h"
#include "XlsBytes.h"
#include "platform/olestorage/Storage.h"
#include "platform/os/Text.h"

namespace {

constexpr std::uint32_t kEmptyAtoms = 4'000'000;
constexpr std::uint32_t kCells = 1'400'000;
constexpr std::uint32_t kPictures = 1'000'000;

bool writeFile(const std::string& path, const std::vector<std::pair<std::u16string, std::string>>& streams) {
    using namespace olestorage;
    StoragePtr root;
    if (createStorage(*os::utf8ToUtf16(path), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, root) != S_OK)
        return false;
    for (const auto& [name, bytes] : streams) {
        StreamPtr s;
        if (root->createStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, s) != S_OK ||
            s->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr) != S_OK)
            return false;
    }
    return root->commit() == S_OK;
}

bool writePresentation(const std::string& path) {
    using namespace ppttest;
    std::string atoms;
    atoms.reserve(std::size_t(kEmptyAtoms) * 8);
    for (std::uint32_t i = 0; i < kEmptyAtoms; ++i)
        atoms += header(0, 0, 0x0FBA, 0); // an empty text atom
    const Presentation p = save({{{1, documentContainer(atoms)}}});
    return writeFile(path, {{u"Current User", currentUser(p.currentEdit, "Bench", true)},
                            {u"PowerPoint Document", p.stream}});
}

bool writePictures(const std::string& path) {
    using namespace ppttest;
    const PictureStore store = manyPictures(kPictures, kTinyPng);
    const Presentation p = save({{{1, documentContainer(store.store)}}});
    return writeFile(path, {{u"Current User", currentUser(p.currentEdit, "Bench", true)},
                            {u"PowerPoint Document", p.stream},
                            {u"Pictures", store.pictures}});
}

bool writeWorkbook(const std::string& path) {
    using namespace xlstest;
    std::string sheet = bof();
    sheet.reserve(std::size_t(kCells) * 18 + 64);
    for (std::uint32_t i = 0; i < kCells; ++i)
        sheet += rec(0x0203, u16(std::uint16_t(i / 256)) + u16(std::uint16_t(i % 256)) + u16(15) + std::string(8, '\x40'));
    sheet += eof();
    const std::uint32_t sheetAt = std::uint32_t(bof().size() + boundsheet(0).size() + eof().size());
    return writeFile(path, {{u"Workbook", bof() + boundsheet(sheetAt) + eof() + sheet}});
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_office97_files OUT\n");
        return 2;
    }
    const std::string out = argv[1];
    if (!writePresentation(out + "/atoms.ppt") || !writeWorkbook(out + "/cells.xls") ||
        !writePictures(out + "/pictures.ppt")) {
        std::fprintf(stderr, "cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
