// The desktop's opener: documents, folders and addresses in the program the user chose for them.
#pragma once

#include <string>

class IShellOpen {
public:
    virtual ~IShellOpen() = default;
    // Opens a file path or an address ("mailto:...") with its default program; false when the
    // desktop could not, and errorText() says why. Nothing is shown to the user here.
    virtual bool open(const std::u16string& target) = 0;
    // Shows the folder that holds the path in the file manager with that file selected, or else
    // opens the folder; false, with errorText(), when neither could be done.
    virtual bool openFileLocation(const std::u16string& path) = 0;
    // After a false answer: the reason, in the user's language.
    virtual std::u16string errorText() const = 0;
};
