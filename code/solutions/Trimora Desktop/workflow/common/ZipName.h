// Free names beside existing files: "report.zip", then "report (2).zip", "report (3).zip", ...
#pragma once

#include <functional>
#include <string>
#include <string_view>

// The first of folder/stem + extension, folder/stem (2) + extension, ... that is not taken; by
// default a name is taken when something exists there. extension comes with its dot (or is empty).
std::u16string makeFreeName(std::u16string_view folder, std::u16string_view stem, std::u16string_view extension,
                            const std::function<bool(const std::u16string&)>& isTaken = {});

// A free ".zip" name in the folder for the file: the file name without its extension.
std::u16string makeZipName(std::u16string_view folder, std::u16string_view filePath);
