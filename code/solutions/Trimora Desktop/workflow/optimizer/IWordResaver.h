// Re-saving a Word 97-2003 document in the form the optimiser reads (fast-saved and foreign
// documents are re-saved first). The desktop program re-saves through LibreOffice where it is
// installed; tests give a fake.
#pragma once

#include <string>

class IWordResaver {
public:
    virtual ~IWordResaver() = default;
    // Writes the document as a Word 97-2003 document to the output path (which exists). False on
    // any failure, the output then undefined.
    virtual bool resaveWithWord(const std::u16string& input, const std::u16string& output) = 0;
};
