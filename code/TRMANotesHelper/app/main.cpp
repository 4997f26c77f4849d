// TRMANotesHelper [/search=registry,desktop,startmenu] | /uninstall
#include <iostream>
#include <string>
#include <vector>

#include "TRMANotesHelper/helper/NotesAddinInstaller.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"

int main(int argc, char** argv) {
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(os::utf8ToUtf16Lenient(argv[i]));
    std::u16string message;
    const int exitCode = NotesAddinInstaller::run(arguments, &message);
    if (!message.empty())
        std::cerr << "TRMANotesHelper: " << os::nativePath(message) << "\n";
    return exitCode;
}
