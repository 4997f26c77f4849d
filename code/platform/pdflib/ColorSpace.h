// A colour space as an image or a resource names it: a device name, a named resource, or an
// array such as [/ICCBased stream] or [/Indexed base hival lookup].
#pragma once

#include <string>

#include "platform/pdflib/Object.h"

namespace pdflib {

class ColorSpace {
public:
    ColorSpace() = default; // no colour space: family "", no components

    // Resolves names through the resources' /ColorSpace dictionary. Throws Error when the
    // object cannot be a colour space or nests too deeply.
    static ColorSpace fromObject(const Object& object, const Object& resources = Object());

    // "DeviceGray", "DeviceRGB", "DeviceCMYK", "CalGray", "CalRGB", "Lab", "ICCBased", "Indexed",
    // "Separation", "DeviceN", "Pattern", or the name an unknown family has.
    const std::string& family() const { return family_; }
    // Colour components per sample: 1 for Indexed and Separation, /N for ICCBased, the number of
    // names for DeviceN; 0 when unknown.
    int components() const { return components_; }
    Object object() const { return object_; }

    // Indexed: the base space, the highest index (0 to 255) and the colour table of
    // (highestIndex + 1) x base components bytes, padded with zeros when the file's is short.
    ColorSpace base() const;
    int highestIndex() const;
    std::string colorTable() const;

private:
    static ColorSpace resolve(const Object& object, const Object& resources, int depth);

    std::string family_;
    int components_ = 0;
    Object object_;
    Object resources_;
};

} // namespace pdflib
