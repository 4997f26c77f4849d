/*
 * Does the package work that does not depend on the document kind: it keeps pictures and nested
 * packages, measures and optimises them, and re-points relationships after renames. Embedded
 * packages are built through one table keyed by package kind, so a builder must be registered
 * before the first embedded package of its kind is added. Each nested package is saved as soon as
 * it is optimised, before the pictures of the outer package are touched.
 */
#include "engine/package/OptimizableStream.h"

#include <stdexcept>

#include "engine/errors/Exception.h"
#include "engine/ooxml/PartNames.h"
#include "engine/ooxml/XMLPart.h"
#include "engine/package/NestedInfo.h"
#include "engine/picture/IOptimizableImage.h"
#include "engine/settings/NoOXMLCroppingFlatteningAdapter.h"
#include "engine/zip/ZipCompression.h"

namespace {

// A static inside a function is built on first use, so a registration made by another file's
// static initialiser finds the table ready.
std::map<std::int32_t, PackageBuilder>& builders() {
    static std::map<std::int32_t, PackageBuilder> table;
    return table;
}

std::u16string decimal(std::int64_t value) {
    std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

} // namespace

const ISettings& settingsForKind(const SettingsMap& map, std::int32_t packageKind) {
    auto it = map.find(packageKind);
    if (it == map.end() || !it->second) throw std::out_of_range("invalid map<K, T> key");
    return *it->second;
}

// Registering a kind again replaces its earlier builder.
void registerPackageBuilder(std::int32_t packageKind, PackageBuilder builder) {
    if (builder) builders()[packageKind] = std::move(builder);
    else builders().erase(packageKind);
}

OptimizableStream::OptimizableStream() = default;

OptimizableStream::~OptimizableStream() {
    // Explicit resets fix the deletion order, which the destruction of a vector leaves open.
    for (auto& picture : pictures_) picture.reset();
    for (auto& nested : nested_) nested.first.reset();
}

std::int32_t OptimizableStream::addPicture(std::unique_ptr<IOptimizableImage> picture) {
    if (!picture) throw Exception(new StringErrorDetail(u"No picture to add"));
    pictures_.push_back(std::move(picture));
    return static_cast<std::int32_t>(pictures_.size()) - 1;
}

IOptimizableImage& OptimizableStream::picture(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= pictures_.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return *pictures_[static_cast<std::size_t>(index)];
}

void OptimizableStream::addEmbeddedPackage(const NestedInfo& info, const std::u16string& partName,
                                           qvng::IProgress& progress, const SettingsMap& settingsMap) {
    std::int32_t packageKind = 0;
    // The two numberings differ: Word is 1 here but kDocument is 2, and PowerPoint is 2 but
    // kPresentation is 1. Passing the number straight on would swap their drivers.
    switch (officeKindForExtension(partName)) {
    case 1: packageKind = package_kind::kDocument; break;
    case 2: packageKind = package_kind::kPresentation; break;
    case 3: packageKind = package_kind::kWorkbook; break;
    default: throw Exception(new StringErrorDetail(u"Not an Office Open XML package: " + partName));
    }
    auto builder = builders().find(packageKind);
    if (builder == builders().end())
        throw Exception(new StringErrorDetail(u"No package driver for kind " + decimal(packageKind)));
    if (!info.sourceFile || !info.outputFile)
        throw Exception(new StringErrorDetail(u"No files for the embedded package " + partName));

    std::unique_ptr<OptimizableStream> package = builder->second(
        info.sourceFile->getPath(), info.outputFile->getPath(), packageKind, settingsMap, progress, false);
    package->setExpansionBudget(expansionBudget_.value_or(ExpansionBudget(0)).nested(partName));
    const ISettings& settings = settingsForKind(settingsMap, packageKind);
    nested_.emplace_back(std::move(package), &settings);
    nested_.back().first->load();
}

bool OptimizableStream::optimize(const ISettings& settings, qvng::IProgress& progress) {
    NoOXMLCroppingFlatteningAdapter adapter(&settings);
    // The adapter affects only this package's own pictures; nested packages get the settings
    // stored with them and decide for themselves. It lives on the stack, so chosen is valid only
    // during this call.
    const ISettings& chosen = needsCroppingFlatteningOff() ? static_cast<const ISettings&>(adapter) : settings;
    for (auto& [package, packageSettings] : nested_) {
        // A cancel leaves this nested package unsaved, while those before it in the list have
        // already been saved.
        if (!package->optimize(*packageSettings, progress)) return false;
        package->save();
    }
    for (auto& picture : pictures_) {
        if (!picture->optimize(chosen, progress, nullptr)) return false;
    }
    return true;
}

// Nested counts are added recursively: a nested package of 300 bytes and two pictures of 100 and
// 50 give 450.
std::int64_t OptimizableStream::itemCount() {
    std::int64_t count = 0;
    for (auto& nested : nested_) count += nested.first->itemCount();
    for (auto& picture : pictures_) count += picture->getSourceSize();
    return count;
}

std::int32_t OptimizableStream::dotsPerInch() {
    throw Exception(new StringErrorDetail(u"Method OptimizableStream::DotsPerInch() not implemented!"));
}

void OptimizableStream::updateRelationshipTargets(ZipCompression& zip) {
    // Without renames the archive is not even opened.
    if (renameMap_.empty()) return;
    std::vector<std::u16string> names;
    zip.open();
    zip.listEntries(names);
    for (const auto& name : names) {
        if (extensionOf(name) != u".rels") continue;
        XMLPart rels(name, zip);
        for (const auto& [oldName, newName] : renameMap_) rels.renameTargets(oldName, newName);
    }
}
