// Re-saving a Word 97-2003 document in the form the optimiser reads (fast-saved and foreign
// documents are re-saved first). The desktop program re-saves through LibreOffice where it is
// installed; tests give a fake.
#pragma once

#include <string>

#include "engine/settings/IProgress.h"

class IWordResaver {
public:
    enum class Result { Done, Failed, Cancelled };

    virtual ~IWordResaver() = default;
    // Writes the document as a Word 97-2003 document to the output path (which exists): Done, or
    // Failed on any failure (the output then undefined), or Cancelled as soon as progress says the
    // user cancelled.
    virtual Result resaveWithWord(const std::u16string& input, const std::u16string& output,
                                  qvng::IProgress& progress) = 0;
};
