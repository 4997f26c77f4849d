/*
 * Works on part names as plain strings and maps extensions and picture codes to kinds, without
 * keeping state between calls. relsPathOf and resolveRelationshipTarget are counterparts: the
 * first puts "_rels" into a name to find the relationships part, the second takes it out again to
 * find the folder that targets are relative to. Names without the expected separator and unknown
 * codes give a fallback value, not an exception.
 */
#include "engine/ooxml/PartNames.h"

#include <limits>

std::u16string extensionOf(const std::u16string& partName) {
    auto dot = partName.rfind(u'.');
    return dot == std::u16string::npos ? std::u16string() : partName.substr(dot);
}

std::u16string fileNameOf(const std::u16string& partName) {
    auto slash = partName.rfind(u'/');
    return slash == std::u16string::npos ? partName : partName.substr(slash + 1);
}

std::u16string replaceExtension(const std::u16string& path, const std::u16string& newExtension) {
    auto dot = path.rfind(u'.');
    return dot == std::u16string::npos ? path : path.substr(0, dot) + newExtension;
}

std::u16string siblingPartName(const std::u16string& partName, const std::u16string& fileName) {
    auto slash = partName.rfind(u'/');
    return slash == std::u16string::npos ? fileName : partName.substr(0, slash + 1) + fileName;
}

std::u16string toForwardSlashes(const std::u16string& path) {
    std::u16string out = path;
    for (auto& c : out)
        if (c == u'\\') c = u'/';
    return out;
}

std::u16string relsPathOf(const std::u16string& partName) {
    if (partName.empty()) return u"_rels/.rels";
    std::u16string withRels = partName + u".rels";
    auto slash = withRels.rfind(u'/');
    // A part at the package root keeps its relationships in the root's _rels folder.
    if (slash == std::u16string::npos) return u"_rels/" + withRels;
    // The tail starts with its own "/", so "/_rels" needs none at the end: ppt/presentation.xml
    // gives ppt/_rels/presentation.xml.rels.
    return withRels.substr(0, slash) + u"/_rels" + withRels.substr(slash);
}

std::u16string resolveRelationshipTarget(const std::u16string& relsPartName, const std::u16string& target) {
    if (target.empty()) return {};

    std::vector<std::u16string> segments;
    // Treats segments as a stack: names are pushed, ".." pops one, "." and empty pieces vanish.
    // Folder and target go through the same stack, which lets a ".." in the target climb out of
    // the folder.
    auto push = [&segments](const std::u16string& text) {
        std::size_t start = 0;
        // The "<=" admits the empty piece after a trailing "/" or in an empty text; the next start
        // is then past the end and the loop stops.
        while (start <= text.size()) {
            auto end = text.find(u'/', start);
            if (end == std::u16string::npos) end = text.size();
            std::u16string segment = text.substr(start, end - start);
            if (segment == u"..") {
                if (!segments.empty()) segments.pop_back();
            } else if (!segment.empty() && segment != u".") {
                segments.push_back(std::move(segment));
            }
            start = end + 1;
        }
    };

    if (target[0] != u'/') {
        // The source part's folder: the relationships part's folder without its "_rels".
        auto slash = relsPartName.rfind(u'/');
        std::u16string folder = slash == std::u16string::npos ? std::u16string() : relsPartName.substr(0, slash);
        // The root's "_rels" has no "/" before it and so needs its own case. The size test in the
        // other branch keeps size() - 6 from wrapping below zero.
        if (folder == u"_rels")
            folder.clear();
        else if (folder.size() > 5 && folder.compare(folder.size() - 6, 6, u"/_rels") == 0)
            folder.resize(folder.size() - 6);
        push(folder);
    }
    // For ppt/slides/_rels/slide1.xml.rels and "../media/image1.png" the stack holds ppt, slides;
    // ".." pops slides, and the result is ppt/media/image1.png.
    push(target);

    std::u16string result;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i) result += u'/';
        result += segments[i];
    }
    // Splitting loses the trailing "/", so it is decided from the target's text. Endings in "." or
    // ".." segments name folders too: ".." seen from ppt/slides gives "ppt/".
    bool folderTarget = target.back() == u'/' || target == u"." || target == u".." ||
                        (target.size() >= 2 && target.compare(target.size() - 2, 2, u"/.") == 0) ||
                        (target.size() >= 3 && target.compare(target.size() - 3, 3, u"/..") == 0);
    if (folderTarget) result += u'/';
    return result;
}

int officeKindForExtension(const std::u16string& path) {
    auto dot = path.rfind(u'.');
    if (dot == std::u16string::npos) return 0;
    std::u16string ext = path.substr(dot);
    for (auto& c : ext)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    // Entries are lower case and keep the dot, to match ext after folding. Extensions outside the
    // three tables, such as .ppt or .xlsb, give 0.
    static const char16_t* const powerPoint[] = {u".pptx", u".pptm", u".potx", u".potm", u".ppam",
                                                 u".ppsx", u".ppsm", u".sldx", u".sldm"};
    static const char16_t* const word[] = {u".docx", u".docm", u".dotx", u".dotm"};
    static const char16_t* const excel[] = {u".xlsx", u".xlsm", u".xltx", u".xltm", u".xlam"};
    for (const char16_t* e : powerPoint)
        if (ext == e) return 2;
    for (const char16_t* e : word)
        if (ext == e) return 1;
    for (const char16_t* e : excel)
        if (ext == e) return 3;
    return 0;
}

// Covers a different set than extensionForPictureType: 6 has a kind here but no extension there,
// while 7 and 8 have extensions but kind 0.
int imageKindFromFileType(int pictureType) { return pictureType >= 2 && pictureType <= 6 ? pictureType - 1 : 0; }

std::u16string extensionForPictureType(int pictureType) {
    switch (pictureType) {
    case 2: return u".png";
    case 3: return u".jpeg";
    case 4: return u".tiff";
    case 5: return u".bmp";
    case 7: return u".wmf";
    case 8: return u".emf";
    default: return {};
    }
}

int highestImageNumber(const std::vector<std::u16string>& partNames) {
    int highest = 0;
    const std::u16string key = u"image";
    for (const auto& name : partNames) {
        // The last "image" directly followed by a digit.
        std::size_t at = std::u16string::npos;
        // Going on after a hit makes the last match win, and an "image" without a digit does not
        // displace an earlier one: "image7/image12.png" gives 12, "image2/imageX.png" gives 2.
        for (std::size_t pos = name.find(key); pos != std::u16string::npos; pos = name.find(key, pos + 1)) {
            std::size_t digit = pos + key.size();
            if (digit < name.size() && name[digit] >= u'0' && name[digit] <= u'9') at = digit;
        }
        if (at == std::u16string::npos) continue;
        long long value = 0;
        bool fits = true;
        for (std::size_t i = at; i < name.size() && name[i] >= u'0' && name[i] <= u'9'; ++i) {
            value = value * 10 + (name[i] - u'0');
            // Checked after every digit, so the long long itself can't overflow however long the
            // run is. 2147483647 is kept, 2147483648 drops the name.
            if (value > std::numeric_limits<int>::max()) {
                fits = false;
                break;
            }
        }
        if (fits && value > highest) highest = static_cast<int>(value);
    }
    return highest;
}
