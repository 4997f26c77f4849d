// The desktop's opener: documents, folders and addresses in the program the user chose for them.
#pragma once

#include <string>

class IShellOpen {
public:
    virtual ~IShellOpen() = default;
    // Opens a file path or an address ("mailto:...") with its default program; false when that
    // program could not be started. Nothing is reported to the user.
    virtual bool open(const std::u16string& target) = 0;
    // Shows the folder that holds the path in the file manager with that file selected. Does
    // nothing when the folder does not exist or the file manager cannot be reached.
    virtual void openFileLocation(const std::u16string& path) = 0;
};
