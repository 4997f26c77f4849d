// Damaged compound files against an independent reader: real documents from the corpus are
// changed where damage strikes (header counts and starts, allocation chains, directory links,
// stream and mini-stream lengths, a cut-off end) and each copy is read by the layer and by
// olefile. A file olefile reads whole must open and read whole here; a file it refuses must be
// refused as damaged (STG_E_INVALIDHEADER or STG_E_DOCFILECORRUPT), never read with wrong bytes.
#include <algorithm>
#include <map>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/olestorage/Storage.h"
#include "platform/os/Files.h"

using namespace olestorage;

namespace {

std::uint32_t get32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

void put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Where the parts of an undamaged version-3 file lie, enough to aim the damage.
struct Layout {
    std::uint32_t sectorSize = 512;
    std::uint32_t sectors = 0;
    std::vector<std::uint32_t> fat;           // the table's entries
    std::vector<std::size_t> fatEntryOffset;  // file offset of each entry
    std::vector<std::size_t> dirEntryOffset;  // file offset of each directory entry

    std::size_t sectorOffset(std::uint32_t s) const { return (static_cast<std::size_t>(s) + 1) * sectorSize; }
};

Layout layoutOf(const std::string& b) {
    Layout l;
    l.sectorSize = 1u << (static_cast<std::uint8_t>(b[0x1E]));
    l.sectors = static_cast<std::uint32_t>((b.size() - l.sectorSize) / l.sectorSize);
    const std::uint32_t fatSectors = std::min<std::uint32_t>(get32(b, 0x2C), 109);
    for (std::uint32_t i = 0; i < fatSectors; ++i) {
        const std::size_t at = l.sectorOffset(get32(b, 0x4C + 4 * i));
        for (std::uint32_t j = 0; j < l.sectorSize / 4; ++j) {
            l.fat.push_back(get32(b, at + 4 * j));
            l.fatEntryOffset.push_back(at + 4 * j);
        }
    }
    for (std::uint32_t s = get32(b, 0x30); s < l.fat.size() && l.dirEntryOffset.size() < 4096; s = l.fat[s])
        for (std::uint32_t e = 0; e < l.sectorSize / 128; ++e)
            l.dirEntryOffset.push_back(l.sectorOffset(s) + 128 * e);
    return l;
}

// One damaged copy of the file, chosen by the generator; a short label says what was done.
std::string damage(std::string b, std::mt19937& rng, std::string& label) {
    const Layout l = layoutOf(b);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    auto anyEntry = [&] {
        // Used entries (a name) are where damage matters.
        for (int tries = 0; tries < 20; ++tries) {
            std::size_t e = pick(l.dirEntryOffset.size());
            if (b[l.dirEntryOffset[e] + 0x40] != 0)
                return e;
        }
        return std::size_t{0};
    };
    const std::uint32_t pastEnd = l.sectors + 1 + static_cast<std::uint32_t>(pick(1000));
    const std::uint32_t chainValues[] = {0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, pastEnd,
                                         static_cast<std::uint32_t>(pick(l.sectors))};
    std::ostringstream what;
    switch (pick(9)) {
    case 0: { // the FAT sector count
        const std::uint32_t counts[] = {0, get32(b, 0x2C) + 1, 0x7FFFFFFF, 0xFFFFFFFF, 110};
        const std::uint32_t v = counts[pick(5)];
        put32(b, 0x2C, v);
        what << "FAT count " << v;
        break;
    }
    case 1: { // the first directory, mini FAT or DIFAT sector
        const std::size_t fields[] = {0x30, 0x3C, 0x44};
        const std::size_t field = fields[pick(3)];
        const std::uint32_t v = chainValues[pick(5)];
        put32(b, field, v);
        what << "header field " << field << " = " << v;
        break;
    }
    case 2:
    case 3: { // a link of an allocation chain: a loop onto itself or an earlier sector, or a jump out
        std::vector<std::uint32_t> used;
        for (std::uint32_t s = 0; s < std::min<std::size_t>(l.fat.size(), l.sectors); ++s)
            if (l.fat[s] < l.sectors)
                used.push_back(s);
        const std::uint32_t s = used[pick(used.size())];
        const std::uint32_t v = pick(2) ? s - static_cast<std::uint32_t>(pick(s + 1)) : chainValues[pick(5)];
        put32(b, l.fatEntryOffset[s], v);
        what << "FAT[" << s << "] = " << v;
        break;
    }
    case 4: { // a directory link: onto itself, the root, past the directory, or anywhere
        const std::size_t e = anyEntry();
        const std::size_t field = 0x44 + 4 * pick(3);
        const std::uint32_t targets[] = {static_cast<std::uint32_t>(e), 0,
                                         static_cast<std::uint32_t>(l.dirEntryOffset.size() + pick(100)),
                                         static_cast<std::uint32_t>(pick(l.dirEntryOffset.size()))};
        const std::uint32_t v = targets[pick(4)];
        put32(b, l.dirEntryOffset[e] + field, v);
        what << "entry " << e << " link " << field << " = " << v;
        break;
    }
    case 5: { // a stream's length
        const std::size_t e = anyEntry();
        const std::uint32_t size = get32(b, l.dirEntryOffset[e] + 0x78);
        const std::uint32_t sizes[] = {size * 2 + 1, size + 4096, size / 2, 0xFFFFFFFF, 4095, 4096};
        const std::uint32_t v = sizes[pick(6)];
        put32(b, l.dirEntryOffset[e] + 0x78, v);
        what << "entry " << e << " size " << size << " -> " << v;
        break;
    }
    case 6: { // a stream's first sector
        const std::size_t e = anyEntry();
        const std::uint32_t v = chainValues[pick(5)];
        put32(b, l.dirEntryOffset[e] + 0x74, v);
        what << "entry " << e << " start = " << v;
        break;
    }
    case 7: { // the mini stream's length in the root entry, which the small streams live in
        const std::uint32_t size = get32(b, l.dirEntryOffset[0] + 0x78);
        const std::uint32_t sizes[] = {size / 2, size / 4, size + 64 * 1024, 64, 0};
        const std::uint32_t v = sizes[pick(5)];
        put32(b, l.dirEntryOffset[0] + 0x78, v);
        what << "mini stream size " << size << " -> " << v;
        break;
    }
    default: { // the end cut off
        const std::size_t keep = 512 + pick(b.size() - 512);
        b.resize(keep);
        what << "cut to " << keep;
        break;
    }
    }
    label = what.str();
    return b;
}

std::u16string wide(const std::filesystem::path& p) { return os::fromNativePath(p.string()); }

// A stream that ends before its stated size (E_FAIL).
constexpr HRESULT kShortRead = static_cast<HRESULT>(0x80004005u);

bool isDamage(HRESULT hr) { return hr == STG_E_INVALIDHEADER || hr == STG_E_DOCFILECORRUPT; }

// S_OK when every stream below reads to its stated size; else the first failure.
HRESULT readWhole(Storage& storage) {
    std::unique_ptr<ElementEnumerator> list;
    if (HRESULT hr = storage.enumElements(list); hr != S_OK)
        return hr;
    StatInfo item;
    std::vector<char> buffer(1 << 16);
    while (list->next(item) == S_OK) {
        if (item.type == ElementType::Stream) {
            StreamPtr s;
            if (HRESULT hr = storage.openStream(item.name, STGM_READ | STGM_SHARE_EXCLUSIVE, s); hr != S_OK)
                return hr;
            std::uint64_t total = 0;
            std::uint32_t got = 1;
            while (got > 0) {
                if (HRESULT hr = s->read(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &got); hr != S_OK)
                    return hr;
                total += got;
            }
            if (total != item.size)
                return kShortRead;
        } else {
            StoragePtr sub;
            if (HRESULT hr = storage.openStorage(item.name, STGM_READ | STGM_SHARE_EXCLUSIVE, sub); hr != S_OK)
                return hr;
            if (HRESULT hr = readWhole(*sub); hr != S_OK)
                return hr;
        }
    }
    return S_OK;
}

HRESULT ourVerdict(const std::filesystem::path& file) {
    StoragePtr root;
    if (HRESULT hr = openStorage(wide(file), STGM_READ | STGM_SHARE_DENY_WRITE, root); hr != S_OK)
        return hr;
    return readWhole(*root);
}

// "ok" or "refused" per file, from one run of olefile over all of them.
std::map<std::string, std::string> olefileVerdicts(const std::vector<std::string>& paths,
                                                   std::map<std::string, std::string>& reasons) {
    std::vector<std::string> argv{trmtest::python(),
                                  (trmtest::sourceDir() / "code/platform/olestorage/tests/ole_verdicts.py").string()};
    argv.insert(argv.end(), paths.begin(), paths.end());
    const auto result = trmtest::run(argv);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::map<std::string, std::string> out;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos)
            continue;
        const std::size_t tab = line.find('\t', blank);
        const std::string path = line.substr(blank + 1, tab == std::string::npos ? std::string::npos : tab - blank - 1);
        out[path] = line.substr(0, blank);
        if (tab != std::string::npos)
            reasons[path] = line.substr(tab + 1);
    }
    return out;
}

TEST(CompoundFileDamage, TheLayerAgreesWithOlefileOnDamagedCopiesOfRealDocuments) {
    TRM_REQUIRE_CORPUS("office");
    // The smallest documents of each kind keep the run to a few seconds.
    std::vector<std::filesystem::path> bases;
    for (const auto& p : trmtest::corpusFiles("office", {".doc", ".ppt", ".xls"}))
        if (hasStorageSignature(wide(p)) && std::filesystem::file_size(p) <= 64 * 1024 &&
            static_cast<std::uint8_t>(trmtest::readFile(p)[0x1E]) == 9)
            bases.push_back(p);
    std::sort(bases.begin(), bases.end());
    ASSERT_GE(bases.size(), 3u);
    if (bases.size() > 8)
        bases.resize(8);

    trmtest::TempDir dir;
    std::mt19937 rng(60);
    std::vector<std::string> paths;
    std::map<std::string, std::string> labels;
    for (const auto& base : bases) {
        const std::string bytes = trmtest::readFile(base);
        for (int i = 0; i < 40; ++i) {
            std::string label;
            const std::string damaged = damage(bytes, rng, label);
            const auto path = (dir / (base.stem().string() + "-" + std::to_string(i) + ".bin")).string();
            trmtest::writeFile(path, damaged);
            paths.push_back(path);
            labels[path] = base.filename().string() + ": " + label;
        }
    }
    std::map<std::string, std::string> reasons;
    const auto verdicts = olefileVerdicts(paths, reasons);
    int refused = 0;
    for (const auto& path : paths) {
        SCOPED_TRACE(labels[path]);
        const HRESULT ours = ourVerdict(path);
        const auto verdict = verdicts.find(path);
        ASSERT_NE(verdict, verdicts.end()) << path;
        if (verdict->second == "ok") {
            EXPECT_EQ(ours, S_OK) << "olefile reads it whole";
        } else {
            ++refused;
            EXPECT_TRUE(isDamage(ours)) << "olefile refuses it (" << reasons[path] << "); the layer gives " << std::hex
                                        << ours;
        }
    }
    // Both kinds occur, or the comparison says little.
    EXPECT_GT(refused, static_cast<int>(paths.size()) / 4);
    EXPECT_LT(refused, static_cast<int>(paths.size()));
}

} // namespace
