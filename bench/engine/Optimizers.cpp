#include "Optimizers.h"

#include <filesystem>
#include <memory>

#include "BenchSettings.h"
#include "engine/detect/DetectFileType.h"
#include "engine/picture/OptimizableImage.h"
#include "engine/settings/IProgress.h"
#include "platform/os/Text.h"

namespace fs = std::filesystem;

namespace {

struct QuietProgress : qvng::IProgress {
    void complete() override {}
    void addWork(int, bool) override {}
    bool advance(int, bool) override { return false; }
};

std::string narrow(const std::u16string& path) { return os::utf16ToUtf8(path).value_or(std::string()); }

TempFilePtr copyToTempFile(const std::string& path) {
    auto file = std::make_shared<TempFile>();
    fs::copy_file(path, narrow(file->getPath()), fs::copy_options::overwrite_existing);
    return file;
}

// A JPEG file is one picture shown once at 1 x 1 inch, so that the resolution in use (the larger
// screen side) acts as its largest width and height in pixels.
Outcome optimizeJPEG(const std::string& input, const std::string& output, const BenchOptions& options) {
    const BenchSettings settings(options, BenchSettings::Form::jpegFile);
    QuietProgress progress;
    OptimizableImage image(3, copyToTempFile(input), true, false);
    image.addPlacement(QVRectangle(), QVRectangle(0, 0, 1, 1));
    std::int32_t status = IOptimizableImage::kStatusDecided;
    image.optimize(settings, progress, &status);
    if (status == IOptimizableImage::kStatusAlreadyOptimized)
        return {-1, "already optimised"};
    if (status == IOptimizableImage::kStatusTooFewPixels)
        return {-1, "too few pixels"};
    if (!image.isImproved())
        return {-1, "not reduced"};
    fs::copy_file(narrow(image.getResultFile()->getPath()), output);
    return {static_cast<std::int64_t>(fs::file_size(output)),
            image.isKindChanged() ? "optimised (now PNG)" : "optimised"};
}

const OptimizerEntry kOptimizers[] = {
    {0, "not recognised", nullptr},
    {1, "PowerPoint 97-2003", nullptr},
    {2, "Word 97-2003", nullptr},
    {3, "Excel 97-2003", nullptr},
    {4, "PowerPoint Open XML", nullptr},
    {5, "Word Open XML", nullptr},
    {6, "Excel Open XML", nullptr},
    {7, "JPEG", optimizeJPEG},
    {8, "zip", nullptr},
    {9, "PDF", nullptr},
    {10, "encrypted Office package", nullptr},
    {11, "signed Open XML package", nullptr},
    {12, "TIFF", nullptr},
    {13, "PNG", nullptr},
};

} // namespace

int detectType(const std::string& path) {
    return DetectFileType(os::utf8ToUtf16Lenient(path)).getFileType();
}

const OptimizerEntry* findOptimizer(int detectedType) {
    for (const OptimizerEntry& e : kOptimizers)
        if (e.detectedType == detectedType)
            return &e;
    return &kOptimizers[0];
}

const char* typeName(int detectedType) { return findOptimizer(detectedType)->typeName; }
