// A package driver for the tests: its load runs a script (adding pictures, uses, objects), its save
// writes a marker into the output file, and both are logged in a shared log.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PackageFakes.h"
#include "engine/package/OptimizableStreamImpl.h"
#include "engine/zip/ZipWriter.h"

// Lets a test play the part of a concrete package: load runs the script it was given, and save
// writes a short text to the output path instead of a real archive. Both log under the package's
// name, in the same log as its scripted pictures, so one list shows the order of steps across
// several packages. The protected lists of the base class are made public, so tests can fill them
// directly.
class TestPackage : public OptimizableStreamImpl {
public:
    using Script = std::function<void(TestPackage&)>;

    TestPackage(const std::u16string& source, const std::u16string& output, const ISettings& settings,
                qvng::IProgress& progress, bool allowNewVersion, bool croppingOff, std::string name,
                std::vector<std::string>& log, Script onLoad = {})
        : OptimizableStreamImpl(source, output, settings, progress, allowNewVersion), croppingOff_(croppingOff),
          name_(std::move(name)), log_(log), onLoad_(std::move(onLoad)) {}

    void load() override {
        // Logged before the script runs, so whatever the script logs comes after this line.
        log_.push_back("load " + name_);
        if (onLoad_) onLoad_(*this);
    }
    void save() override {
        log_.push_back("save " + name_);
        trmtest::writeFile(std::filesystem::path(outputPath_), "saved " + name_);
    }
    bool needsCroppingFlatteningOff() override { return croppingOff_; }

    // The package takes ownership, and the returned reference lets the test go on setting the
    // picture's fields. It is valid for as long as the package keeps the picture.
    ScriptedPicture& addScripted(const std::string& name, std::int32_t size = 100) {
        auto picture = std::make_unique<ScriptedPicture>(name, log_, size);
        // Taken before the move, which leaves the local pointer empty; the picture itself stays
        // where it is.
        ScriptedPicture& ref = *picture;
        addPicture(std::move(picture));
        return ref;
    }

    using OptimizableStreamImpl::chartWorkbooks_;
    using OptimizableStreamImpl::hasEmbeddedObjects_;
    using OptimizableStreamImpl::objects_;
    using OptimizableStreamImpl::pictureUses_;
    using OptimizableStreamImpl::secondObjects_;

private:
    bool croppingOff_;
    std::string name_;
    // A reference, so the log must outlive the package and its pictures.
    std::vector<std::string>& log_;
    Script onLoad_;
};

// A real zip file with the entries, for the checks that open packages from disk.
inline void writeZip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    trmtest::TempDir dir;
    ZipWriter::Handle* zip = ZipWriter::create(path.u16string(), nullptr);
    // A failed ASSERT leaves this function but not the test that called it, which goes on with an
    // unfinished file.
    ASSERT_NE(zip, nullptr);
    int n = 0;
    for (const auto& [name, bytes] : entries) {
        // Numbered names, because an entry name such as docProps/app.xml would need its folder to
        // exist.
        auto file = dir / ("e" + std::to_string(n++));
        trmtest::writeFile(file, bytes);
        // Widens the name byte by byte, which is right for ASCII names only.
        ASSERT_EQ(ZipWriter::addFile(zip, std::u16string(name.begin(), name.end()), file.u16string()), ZipWriter::ResultOk);
    }
    // The temporary folder lives until the function ends, so the source files still exist while
    // the archive is being closed.
    ASSERT_EQ(ZipWriter::close(zip), ZipWriter::ResultOk);
}

inline std::string appProperties(const std::string& version) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Properties "
           "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\"><AppVersion>" +
           version + "</AppVersion></Properties>";
}
