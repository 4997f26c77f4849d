// Free names for placed files and the name an original takes while it is being replaced.
#pragma once

#include <string>

class IFileManager;

// The path when nothing exists there, else the first free "stem(N).ext" beside it for N = 1 to
// 9998 (no blank before the parenthesis); empty when none is free or the file manager fails.
std::u16string makeUniquePath(const std::u16string& path, IFileManager& files);

// The path with the suffix before the extension of its file name ("/d/Plan.pptx" with "_trma"
// gives "/d/Plan_trma.pptx"; a name without extension gets it at the end). An empty path or
// suffix gives the path unchanged.
std::u16string makeTempSiblingName(const std::u16string& path, const std::u16string& suffix);
