// trimora-shell's selection rule: a file the optimise commands take is one whose type in the shared
// MIME database (by name, else by content, as the file managers find it) is exactly one of the
// types the menu files list, and whose name has an extension of the desktop program's table (the
// program takes files by their extension).
#pragma once

#include "extension/SupportedFileRule.h"

class MimeTypeFileRule : public ISupportedFileRule {
public:
    bool isSupportedFile(const std::u16string& path) const override;
};
