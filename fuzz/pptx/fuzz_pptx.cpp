// Runs the presentation part handler over arbitrary parts: the input is a slide, its VML drawing
// and its layout, separated by lines "--". The handler collects pictures, objects and placements,
// then writes crops back and replaces object frames as a save would. Seeds: fuzz/pptx/seeds.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/errors/Exception.h"
#include "engine/package/IOptimizableStream.h"
#include "engine/picture/ICreateOptimizableImage.h"
#include "engine/pptx/PPTXSlide.h"
#include "engine/streams/TempFile.h"
#include "engine/xml/XMLPlatform.h"
#include "engine/zip/ZipCompression.h"
#include "platform/os/Files.h"

namespace {

std::string readAll(const std::u16string& path) {
    std::string bytes;
    if (std::FILE* f = os::openFile(path, "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

void writeAll(const std::u16string& path, const std::string& bytes) {
    if (std::FILE* f = os::openFile(path, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

struct MemoryZip : ZipCompression {
    std::map<std::u16string, std::string> entries;
    void openFile(const std::u16string&) override {}
    void open() override {}
    bool exists(const std::u16string& name) override { return entries.count(name) != 0; }
    int getEntryCount() override { return static_cast<int>(entries.size()); }
    void extractEntry(const std::u16string& name, TempFile& target) override {
        auto it = entries.find(name);
        if (it == entries.end()) throw EntryInZipNotFoundException(new StringErrorDetail(name));
        writeAll(target.getPath(), it->second);
    }
    void renameEntry(const std::u16string& from, const std::u16string& to) override {
        entries[to] = entries[from];
        entries.erase(from);
    }
    void deleteEntry(const std::u16string& name) override { entries.erase(name); }
    void addEntry(const std::u16string& source, const std::u16string& name) override { entries[name] = readAll(source); }
    void replaceEntry(const std::u16string& source, const std::u16string& name) override { addEntry(source, name); }
    void listEntries(std::vector<std::u16string>& names) override {
        names.clear();
        for (const auto& e : entries) names.push_back(e.first);
    }
    void reserved() override {}
    void endRead() override {}
    void endChange() override {}
    void commit(bool) override {}
    bool isPasswordProtected() override { return false; }
    bool isStronglyEncrypted() override { return false; }
};

struct Image : IOptimizableImage {
    std::vector<QVRectangle> crops;
    QVRectangle getCrop(std::int32_t i) const override { return crops.at(static_cast<std::size_t>(i)); }
    bool isCropChanged(std::int32_t) const override { return true; }
    std::int32_t addPlacement(const QVRectangle& crop, const QVRectangle&) override {
        crops.push_back(crop);
        return static_cast<std::int32_t>(crops.size()) - 1;
    }
    void setDotsPerInch(std::int32_t) override {}
    TempFilePtr getSourceFile() const override { return nullptr; }
    bool optimize(const ISettings&, qvng::IProgress&, std::int32_t*) override { return true; }
    bool isImproved() const override { return false; }
    TempFilePtr getResultFile() const override { return nullptr; }
    bool isKindChanged() const override { return false; }
    std::int32_t getResultKind() const override { return kPNG; }
    std::int32_t getSourceSize() const override { return 0; }
};

struct Factory : ICreateOptimizableImage {
    IOptimizableImage* create(std::int32_t, TempFilePtr, bool) override { return new Image; }
};

struct Package : IOptimizableStream {
    std::vector<std::unique_ptr<IOptimizableImage>> pictures;
    std::int32_t addPicture(std::unique_ptr<IOptimizableImage> p) override {
        pictures.push_back(std::move(p));
        return static_cast<std::int32_t>(pictures.size() - 1);
    }
    IOptimizableImage& picture(std::int32_t i) override { return *pictures.at(static_cast<std::size_t>(i)); }
    void addEmbeddedPackage(const NestedInfo&, const std::u16string&, qvng::IProgress&, const SettingsMap&) override {}
    bool optimize(const ISettings&, qvng::IProgress&) override { return true; }
    void load() override {}
    std::int64_t itemCount() override { return 0; }
    void save() override {}
    std::int32_t dotsPerInch() override { return 96; }
    void updateRelationshipTargets(ZipCompression&) override {}
    bool hasEmbeddedObjects() override { return false; }
    bool hasFlattenedObjects() override { return false; }
};

const char kSlideRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout\""
    " Target=\"../slideLayouts/slideLayout1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\""
    " Target=\"../media/image1.png\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject\""
    " Target=\"../embeddings/oleObject1.bin\"/>"
    "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing\""
    " Target=\"../drawings/vmlDrawing1.vml\"/></Relationships>";
const char kVmlRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\""
    " Target=\"../media/image1.png\"/></Relationships>";

const XMLPlatformUse platform;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() < 2) {
        std::size_t cut = input.find("\n--\n", start);
        if (cut == std::string::npos) break;
        parts.push_back(input.substr(start, cut - start));
        start = cut + 4;
    }
    parts.push_back(input.substr(start));
    parts.resize(3);

    MemoryZip zip;
    zip.entries[u"ppt/slides/slide1.xml"] = parts[0];
    zip.entries[u"ppt/drawings/vmlDrawing1.vml"] = parts[1];
    zip.entries[u"ppt/slideLayouts/slideLayout1.xml"] = parts[2];
    zip.entries[u"ppt/slides/_rels/slide1.xml.rels"] = kSlideRels;
    zip.entries[u"ppt/drawings/_rels/vmlDrawing1.vml.rels"] = kVmlRels;
    zip.entries[u"ppt/media/image1.png"] = std::string("\x89PNG\r\n\x1a\n", 8);
    zip.entries[u"ppt/embeddings/oleObject1.bin"] = "ole";

    Package package;
    Factory factory;
    std::vector<PictureUse> uses;
    std::vector<std::shared_ptr<NestedInfo>> nested;
    std::vector<EmbeddedObjectRecord> objects;
    std::vector<EmbeddedObjectRecord> second;
    try {
        {
            PPTXSlide slide(u"ppt/slides/slide1.xml", nullptr, nullptr, nullptr, 10, 7.5);
            slide.process(package, zip, uses, nested, objects, second, factory);
        }
        for (const PictureUse& use : uses) {
            PPTXSlide writer(use.owningPartName, nullptr, nullptr, nullptr, 0, 0);
            writer.writeCrop(zip, use, QVRectangle(0.1, 0, 0, 0.2));
        }
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            PPTXSlide writer(it->objectOwningPartName, nullptr, nullptr, nullptr, 0, 0);
            writer.writePreviewCrop(zip, *it, QVRectangle(0, 0.1, 0, 0));
            writer.replaceFrameWithPicture(zip, *it, it->previewCrop);
        }
    } catch (const Exception&) {
        // A part that does not parse, or a missing entry: a clear failure of the file.
    }
    return 0;
}
