// TRMANotesHelper [/search=registry,desktop,startmenu] | /uninstall | --help
#include <iostream>
#include <string>
#include <vector>

#include "TRMANotesHelper/helper/NotesAddinInstaller.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace {

// The exit status lines describe the codes that NotesAddinInstaller::run returns and main passes
// on, so they have to change together.
constexpr const char* kUsage =
    "usage: TRMANotesHelper [/search=registry,desktop,startmenu]\n"
    "       TRMANotesHelper /uninstall\n"
    "Puts the Notes add-in into the \"AddinMenus\" entry of this user's notes.ini and records the user;\n"
    "/uninstall takes it out of the notes.ini of every user recorded where this user may change the records.\n"
    "Exit status: 0 done, 1 unknown user, 2 no \"NotesUsers\" key, 3 no notes.ini found,\n"
    "4 the Notes add-in is not installed for this machine, 5 the notes.ini cannot be written.\n";

} // namespace

int main(int argc, char** argv) {
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i) {
        // What a Linux user types first; the installer never passes it.
        if (std::string(argv[i]) == "--help") {
            // Returns before run is called, so --help anywhere on the line changes nothing, even
            // next to /uninstall.
            std::cout << kUsage;
            return NotesAddinInstaller::Done;
        }
        arguments.push_back(os::utf8ToUtf16Lenient(argv[i]));
    }
    std::u16string message;
    const int exitCode = NotesAddinInstaller::run(arguments, &message);
    // Printing depends on the text, not on the exit code: a failure without a message shows in the
    // exit status alone. The text goes to stderr, apart from the usage on stdout.
    if (!message.empty())
        std::cerr << "TRMANotesHelper: " << os::nativePath(message) << "\n";
    return exitCode;
}
