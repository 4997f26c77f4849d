// Shared by the document and workbook tests: a factory whose pictures record every placement, the
// fixture of the part handler tests, the markup every package has, a noisy PNG that the real
// optimiser turns into a smaller JPEG, and readers of written packages.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingZip.h"
#include "TestPackage.h"
#include "TestSupport.h"
#include "engine/picture/ICreateOptimizableImage.h"

struct Placement {
    QVRectangle crop;
    QVRectangle display;
};

class RecordingPicture : public IOptimizableImage {
public:
    RecordingPicture(std::int32_t kind, TempFilePtr source) : kind(kind), source(std::move(source)) {}

    std::int32_t kind;
    TempFilePtr source;
    std::vector<Placement> placements;

    QVRectangle getCrop(std::int32_t index) const override { return placements.at(static_cast<std::size_t>(index)).crop; }
    bool isCropChanged(std::int32_t) const override { return false; }
    std::int32_t addPlacement(const QVRectangle& crop, const QVRectangle& display) override {
        placements.push_back({crop, display});
        return static_cast<std::int32_t>(placements.size()) - 1;
    }
    void setDotsPerInch(std::int32_t) override {}
    TempFilePtr getSourceFile() const override { return source; }
    bool optimize(const ISettings&, qvng::IProgress&, std::int32_t*) override { return true; }
    bool isImproved() const override { return false; }
    TempFilePtr getResultFile() const override { return nullptr; }
    bool isKindChanged() const override { return false; }
    std::int32_t getResultKind() const override { return kind; }
    std::int32_t getSourceSize() const override { return 1; }
};

class RecordingFactory : public ICreateOptimizableImage {
public:
    std::vector<RecordingPicture*> made;
    IOptimizableImage* create(std::int32_t kind, TempFilePtr sourceFile, bool) override {
        auto* picture = new RecordingPicture(kind, std::move(sourceFile));
        made.push_back(picture);
        return picture;
    }
};

// A part handler over an in-memory package: the driver stand-in, the zip, the recording factory and
// the lists a handler fills.
class PartHandlerTest : public ::testing::Test {
protected:
    PartHandlerTest(const std::u16string& source, const std::u16string& output, const std::string& name)
        : package(source, output, settings, progress, true, true, name, log) {}

    const Placement& placement(const PictureUse& use) {
        return factory.made.at(static_cast<std::size_t>(use.pictureIndex))
            ->placements.at(static_cast<std::size_t>(use.placementIndex));
    }

    std::vector<std::string> log;
    FakeSettings settings;
    FakeProgress progress;
    TestPackage package;
    RecordingZip zip;
    RecordingFactory factory;
    std::vector<PictureUse> uses;
    std::vector<std::shared_ptr<NestedInfo>> nested;
    std::vector<EmbeddedObjectRecord> objects, secondObjects;
};

// The markup of every package, for the document and workbook fixtures.
namespace office {

using Entries = std::vector<std::pair<std::string, std::string>>;

inline const std::string kXml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

inline std::string rels(const std::string& body) {
    return kXml + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + body +
           "</Relationships>";
}

inline std::string rel(const std::string& id, const std::string& type, const std::string& target) {
    return "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
           type + "\" Target=\"" + target + "\"/>";
}

// The content types every test package declares, followed by the markup given (further defaults
// and the main part's override).
inline std::string contentTypes(const std::string& more) {
    return kXml +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Default Extension=\"png\" ContentType=\"image/png\"/>"
           "<Default Extension=\"emf\" ContentType=\"image/x-emf\"/>" +
           more + "</Types>";
}

// EMU of the inches.
inline std::string emu(double inches) { return std::to_string(static_cast<long long>(inches * 914400)); }

} // namespace office

// Pictures with a set outcome, made in creation order: each is improved into the given kind and
// bytes; pictures beyond the list stay as they are.
struct Outcome {
    std::int32_t resultKind;
    std::string bytes;
};

class OutcomePicture : public RecordingPicture {
public:
    OutcomePicture(std::int32_t kind, TempFilePtr source, const Outcome* outcome) : RecordingPicture(kind, std::move(source)) {
        if (!outcome) return;
        resultKind_ = outcome->resultKind;
        result_ = std::make_shared<TempFile>();
        trmtest::writeFile(std::filesystem::path(result_->getPath()), outcome->bytes);
    }
    bool isImproved() const override { return result_ != nullptr; }
    TempFilePtr getResultFile() const override { return result_; }
    bool isKindChanged() const override { return result_ && resultKind_ != kind; }
    std::int32_t getResultKind() const override { return result_ ? resultKind_ : kind; }

private:
    TempFilePtr result_;
    std::int32_t resultKind_ = 0;
};

class OutcomeFactory : public ICreateOptimizableImage {
public:
    std::vector<Outcome> outcomes;
    std::size_t made = 0;
    IOptimizableImage* create(std::int32_t kind, TempFilePtr sourceFile, bool) override {
        const Outcome* outcome = made < outcomes.size() ? &outcomes[made] : nullptr;
        ++made;
        return new OutcomePicture(kind, std::move(sourceFile), outcome);
    }
};

// Four bytes are enough for the picture type; the rest does not matter until optimisation.
inline const std::string kPngBytes = std::string("\x89PNG\r\n\x1a\n", 8) + "not really a picture";
inline const std::string kEmfBytes = std::string("\x01\x00\x00\x00", 4) + "emf record";

// A 400 x 300 PNG of noise: shown at an inch it is resampled and stored as a much smaller JPEG.
inline const std::string& noisyPng() {
    static const std::string bytes = [] {
        trmtest::TempDir dir;
        const auto path = (dir / "noise.png").string();
        const auto r = trmtest::run({trmtest::python(), "-c",
                                     "import sys, random; from PIL import Image; random.seed(7); "
                                     "Image.frombytes('RGB', (400, 300), random.randbytes(360000)).save(sys.argv[1])",
                                     path});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return trmtest::readFile(path);
    }();
    return bytes;
}

// Entry names and the text of the named entries of a written package, read by Python's zipfile.
inline std::map<std::string, std::string> readPackage(const std::filesystem::path& path,
                                                      const std::vector<std::string>& textOf = {}) {
    std::string script =
        "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
        "for n in z.namelist():\n"
        "    t = z.read(n).decode('utf-8', 'replace') if n in sys.argv[2:] else ''\n"
        "    print(n + '\\t' + t.replace('\\n', ' '))\n";
    std::vector<std::string> argv{trmtest::python(), "-c", script, path.string()};
    argv.insert(argv.end(), textOf.begin(), textOf.end());
    const auto r = trmtest::run(argv);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::map<std::string, std::string> entries;
    std::size_t start = 0;
    while (start < r.output.size()) {
        std::size_t end = r.output.find('\n', start);
        if (end == std::string::npos) end = r.output.size();
        const std::string line = r.output.substr(start, end - start);
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos) entries[line.substr(0, tab)] = line.substr(tab + 1);
        start = end + 1;
    }
    return entries;
}

// What the shared structural checker says of a written package; empty when it passes (or when the
// shared tools are not at hand).
inline std::string checkOutput(const std::filesystem::path& path) {
    const auto tool = trmtest::checkOutputTool();
    if (tool.empty()) return {};
    const auto r = trmtest::run({trmtest::python(), tool.string(), path.string()});
    return r.exitCode == 0 ? std::string() : r.output;
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
