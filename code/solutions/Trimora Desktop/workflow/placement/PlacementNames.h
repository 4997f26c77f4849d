// Free names for placed files and the name an original takes while it is being replaced.
#pragma once

#include <string>
#include <string_view>

class IFileManager;

// The path when nothing exists there, else the first free "stem(N).ext" beside it for N = 1 to
// 9998 (no blank before the parenthesis); empty when none is free or the file manager fails.
std::u16string makeUniquePath(const std::u16string& path, IFileManager& files);

// The file name before + stem + after, with the stem cut (whole characters of the name's bytes)
// so that the name still fits the 255 bytes a name may take once makeUniquePath has numbered it
// and the os layer writes it through a temporary sibling. A stem that fits, or that could not fit
// even empty, stays whole.
std::u16string fittedFileName(std::u16string_view before, std::u16string_view stem, std::u16string_view after);

// The path with the suffix before the extension of its file name ("/d/Plan.pptx" with "_trma"
// gives "/d/Plan_trma.pptx"; a name without extension gets it at the end), the stem cut as
// fittedFileName cuts it when the name would grow too long. An empty path or suffix gives the
// path unchanged.
std::u16string makeTempSiblingName(const std::u16string& path, const std::u16string& suffix);
