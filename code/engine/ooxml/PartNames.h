// Arithmetic on package part names: zip entry names with "/" separators and no leading "/"
// (ppt/slides/slide1.xml). Nothing here touches a package.
#pragma once

#include <string>
#include <vector>

// From the last "." of the whole name (a "." in a folder counts) to the end, dot included; empty
// when there is no ".".
std::u16string extensionOf(const std::u16string& partName);
// Text after the last "/"; the whole name without "/"; empty when "/" is the last character.
std::u16string fileNameOf(const std::u16string& partName);
// Up to (not including) the last "." followed by the new extension (with its dot); unchanged when
// there is no ".".
std::u16string replaceExtension(const std::u16string& path, const std::u16string& newExtension);
// Up to and including the last "/" followed by the file name; the file name alone when there is
// no "/" (a part at the root, or a relationship target beside its source part).
std::u16string siblingPartName(const std::u16string& partName, const std::u16string& fileName);
std::u16string toForwardSlashes(const std::u16string& path);

// The relationships part of a part: dir/name -> dir/_rels/name.rels, a name at the root ->
// _rels/name.rels, the empty name (the package itself) -> _rels/.rels.
std::u16string relsPathOf(const std::u16string& partName);

// The part name a relationship Target denotes, given the name of the relationships part that holds
// it. A leading "/" starts at the package root; "." and ".." segments anywhere are resolved, and
// ".." never climbs above the root. A trailing "/" is kept. The empty target gives the empty name.
std::u16string resolveRelationshipTarget(const std::u16string& relsPartName, const std::u16string& target);

// Office kind of an Open XML file by its extension (last "." of the path, A-Z folded):
// 0 other, 1 Word, 2 PowerPoint, 3 Excel.
int officeKindForExtension(const std::u16string& path);

// Picture type codes: 1 unknown, 2 PNG, 3 JPEG, 4 TIFF, 5 BMP, 6 BMP with alpha, 7 WMF, 8 EMF.
// 2..6 -> 1..5, anything else 0.
int imageKindFromFileType(int pictureType);
// 2 ".png", 3 ".jpeg", 4 ".tiff", 5 ".bmp", 7 ".wmf", 8 ".emf"; others empty.
std::u16string extensionForPictureType(int pictureType);

// Largest N among names holding "image" followed by digits (the last such "image" of a name counts,
// case-sensitive); 0 when none. A digit run that does not fit an int32 is ignored.
int highestImageNumber(const std::vector<std::u16string>& partNames);
