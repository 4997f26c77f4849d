// The file extensions the program optimises and the kind of file each stands for.
#pragma once

#include <array>
#include <string_view>

enum FileKind : int {
    FileKindNone = 0,
    FileKindPowerPoint = 1,
    FileKindWord = 2,
    FileKindExcel = 3,
    FileKindJPEG = 4,
    FileKindZip = 5,
    FileKindPDF = 6,
    FileKindTIFF = 7,
    FileKindPNG = 8,
};

struct ExtensionEntry {
    std::u16string_view extension;  // lower case, without the dot
    int kind;
};

inline constexpr std::array<ExtensionEntry, 32> extensionTable{{
    {u"doc", FileKindWord},        {u"docm", FileKindWord},       {u"docx", FileKindWord},
    {u"dot", FileKindWord},        {u"dotm", FileKindWord},       {u"dotx", FileKindWord},
    {u"jfi", FileKindJPEG},        {u"jfif", FileKindJPEG},       {u"jif", FileKindJPEG},
    {u"jpe", FileKindJPEG},        {u"jpeg", FileKindJPEG},       {u"jpg", FileKindJPEG},
    {u"pdf", FileKindPDF},         {u"png", FileKindPNG},
    {u"pot", FileKindPowerPoint},  {u"potm", FileKindPowerPoint}, {u"potx", FileKindPowerPoint},
    {u"pps", FileKindPowerPoint},  {u"ppsm", FileKindPowerPoint}, {u"ppsx", FileKindPowerPoint},
    {u"ppt", FileKindPowerPoint},  {u"pptm", FileKindPowerPoint}, {u"pptx", FileKindPowerPoint},
    {u"xls", FileKindExcel},       {u"xlsm", FileKindExcel},      {u"xlsx", FileKindExcel},
    {u"xlt", FileKindExcel},       {u"xltm", FileKindExcel},      {u"xltx", FileKindExcel},
    {u"tif", FileKindTIFF},        {u"tiff", FileKindTIFF},
    {u"zip", FileKindZip},
}};

// The extension of the path's file name (from its last dot, "x/.pdf" giving "pdf"; nothing for
// "." and ".."), lower-cased, without the dot.
std::u16string extensionForLookup(std::u16string_view path);
// The kind of the path's extension; FileKindNone when it is not in the table.
int fileKindForExtension(std::u16string_view path);
bool isSupportedExtension(std::u16string_view path);
