/*
 * Turns a colour space object into its family and number of components, following names through
 * the resources until a device name, Pattern or an array is reached. The object and its resources
 * are kept, and the methods for Indexed spaces read the base, highest index and colour table from
 * them on demand. Depth is passed along each recursive step, so a space that refers to itself ends
 * in an Error instead of endless recursion.
 */
#include "platform/pdflib/ColorSpace.h"

#include <algorithm>

#include "platform/pdflib/Error.h"

namespace pdflib {

namespace {

// Names resolved through resources and bases of bases: real files need two or three levels.
constexpr int kMaxDepth = 8;
// The largest lookup table: 256 entries of up to 32 components (DeviceN).
constexpr std::size_t kMaxColorTable = 256 * 32;

// 0 stands both for an unknown family and for one whose count depends on its array, such as
// ICCBased; resolve tells them apart.
int familyComponents(const std::string& family) {
    if (family == "DeviceGray" || family == "CalGray" || family == "Indexed" || family == "Separation")
        return 1;
    if (family == "DeviceRGB" || family == "CalRGB" || family == "Lab")
        return 3;
    if (family == "DeviceCMYK")
        return 4;
    return 0;
}

} // namespace

ColorSpace ColorSpace::fromObject(const Object& object, const Object& resources) {
    return resolve(object, resources, 0);
}

ColorSpace ColorSpace::resolve(const Object& object, const Object& resources, int depth) {
    if (depth > kMaxDepth)
        throw Error(kErrorDamaged, "colour space nested too deeply");
    ColorSpace space;
    space.object_ = object;
    space.resources_ = resources;
    if (object.type() == ObjectType::Name) {
        space.family_ = object.nameValue();
        // Built-in families are taken before the resources are searched. A found name is replaced
        // by what it stands for, so family() and object() describe the target, not the name.
        if (familyComponents(space.family_) == 0 && space.family_ != "Pattern") {
            const Object named = resources.get("ColorSpace").get(space.family_);
            if (named.isNull())
                throw Error(kErrorDamaged, "unknown colour space " + space.family_);
            return resolve(named, resources, depth + 1);
        }
    } else if (object.type() == ObjectType::Array && object.at(0).type() == ObjectType::Name) {
        // A name inside an array is not looked up in the resources: an unknown one stays as the
        // family, with 0 components.
        space.family_ = object.at(0).nameValue();
    } else {
        throw Error(kErrorDamaged, "not a colour space");
    }
    space.components_ = familyComponents(space.family_);
    if (space.family_ == "ICCBased") {
        const Object profile = object.at(1);
        const std::int64_t n = profile.get("N").integerValue();
        // Another or missing /N falls back on the alternate space; without one the count stays 0.
        if (n == 1 || n == 3 || n == 4)
            space.components_ = static_cast<int>(n);
        else if (profile.hasKey("Alternate"))
            space.components_ = resolve(profile.get("Alternate"), resources, depth + 1).components_;
    } else if (space.family_ == "DeviceN") {
        space.components_ = static_cast<int>(std::min<std::size_t>(object.at(1).size(), 32));
    } else if (space.family_ == "Indexed") {
        resolve(object.at(1), resources, depth + 1); // the base must be a colour space itself
    }
    return space;
}

ColorSpace ColorSpace::base() const {
    if (family_ != "Indexed")
        return {};
    // Resolved again from the kept resources, since the base may be a resource name.
    return fromObject(object_.at(1), resources_);
}

int ColorSpace::highestIndex() const {
    if (family_ != "Indexed")
        return 0;
    return static_cast<int>(std::clamp<std::int64_t>(object_.at(2).integerValue(), 0, 255));
}

std::string ColorSpace::colorTable() const {
    if (family_ != "Indexed")
        return {};
    const Object lookup = object_.at(3);
    std::string table =
        lookup.type() == ObjectType::Stream ? lookup.decodedData(kMaxColorTable * 4) : lookup.stringBytes();
    // Cuts a long table as well as padding a short one. A highest index of 15 over DeviceRGB gives
    // 16 * 3 = 48 bytes.
    table.resize(static_cast<std::size_t>(highestIndex() + 1) * static_cast<std::size_t>(base().components()),
                 '\0');
    return table;
}

} // namespace pdflib
