// TRMANotesHelper [/search=registry,desktop,startmenu] | /uninstall
#include <string>
#include <vector>

#include "TRMANotesHelper/helper/NotesAddinInstaller.h"
#include "platform/os/Text.h"

int main(int argc, char** argv) {
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(os::utf8ToUtf16Lenient(argv[i]));
    return NotesAddinInstaller::run(arguments);
}
