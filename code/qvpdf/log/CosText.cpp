/*
 * Turns PDF objects into one line of text by recursion through dictionaries and arrays, and names
 * colour spaces. The recursion shares one path holding the ids of the indirect containers being
 * printed, so a container that holds itself ends as a reference instead of looping.
 */
#include "qvpdf/log/CosText.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/pdflib/ColorSpace.h"
#include "platform/pdflib/Object.h"

namespace {

constexpr int kMaxDepth = 64;
constexpr std::size_t kMaxScalarText = 1023; // the formatting buffer of one value

// Limits one scalar, not the whole line, and the closing bracket can fall to the cut: a string of
// 1100 bytes without a zero byte becomes "(" and its first 1022 bytes.
std::string cut(std::string text) {
    if (text.size() > kMaxScalarText)
        text.resize(kMaxScalarText);
    return text;
}

std::string text(const pdflib::Object& object, std::vector<pdflib::ObjectId>& path, int depth) {
    using pdflib::ObjectType;
    const ObjectType type = object.type();
    if (type == ObjectType::Dictionary || type == ObjectType::Array) {
        // Returning before the push keeps the path balanced, as the pop at the end is skipped too.
        if (depth >= kMaxDepth)
            return "...";
        if (object.isIndirect()) {
            const pdflib::ObjectId id = object.id();
            // The path holds enclosing containers only, so an object used twice side by side is
            // printed in full both times.
            if (std::find(path.begin(), path.end(), id) != path.end())
                return std::to_string(id.number) + " " + std::to_string(id.generation) + " R";
            path.push_back(id);
        }
    }
    std::string out;
    switch (type) {
    case ObjectType::Null:
        return "Null";
    case ObjectType::Integer:
        return std::to_string(object.integerValue());
    case ObjectType::Real: {
        char buffer[64];
        // A huge value does not fit: 1e300 has 301 digits before the point. snprintf then returns
        // the length it needed, and the text is built without the fixed buffer.
        const int n = std::snprintf(buffer, sizeof buffer, "%f", object.numberValue());
        return n > 0 && static_cast<std::size_t>(n) < sizeof buffer
                   ? std::string(buffer)
                   : cut(std::to_string(object.numberValue()));
    }
    case ObjectType::Boolean:
        return object.boolValue() ? "true" : "false";
    case ObjectType::Name:
        return cut("/" + object.nameValue());
    case ObjectType::String: {
        const std::string bytes = object.stringBytes();
        // The text stops at the first zero byte, so the bytes a, 0, b give "(a)".
        return cut("(" + bytes.substr(0, bytes.find('\0')) + ")");
    }
    case ObjectType::Dictionary:
        out = "<< ";
        for (const std::string& key : object.keys())
            out += "/" + key + " " + text(object.get(key), path, depth + 1) + " ";
        out += ">>";
        break;
    case ObjectType::Array:
        out = "[";
        for (std::size_t i = 0; i < object.size(); ++i)
            out += text(object.at(i), path, depth + 1) + " ";
        // Drops the space after the last element; an empty array has only "[" here, which must
        // stay.
        if (out.size() >= 2)
            out.pop_back();
        out += "]";
        break;
    case ObjectType::Stream:
        return "Stream";
    default:
        return "Unknown";
    }
    // Only dictionaries and arrays reach this line, the types that pushed an id above, so the pop
    // removes this object's own entry.
    if (object.isIndirect())
        path.pop_back();
    return out;
}

std::string familyText(const pdflib::ColorSpace& space) {
    if (space.family() == "ICCBased")
        return "ICCBased[" + std::to_string(space.components()) + "]";
    return space.family();
}

} // namespace

std::string cosObjectToText(const pdflib::Object& object) {
    std::vector<pdflib::ObjectId> path;
    return text(object, path, 0);
}

std::string colorSpaceToText(const pdflib::ColorSpace& space) {
    if (space.family() == "Indexed")
        return "Indexed(" + familyText(space.base()) + ")";
    return familyText(space);
}
