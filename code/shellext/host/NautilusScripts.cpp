/*
 * Puts an executable shell script for each command where GNOME Files looks for them. install()
 * walks the popups of the command tree, names each script by its caption without the access key,
 * has scriptText() build the content and then adds the execute bits. It stops at the first
 * failure, and scripts written before that stay in place.
 */
#include "host/NautilusScripts.h"

#include <filesystem>
#include <system_error>

#include "extension/ShellCommandTree.h"
#include "extension/TRMShellCommandSubmenu.h"
#include "i18n/AccessKey.h"
#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "utils/PathUtils.h"

namespace {

// Single quotes keep every character as it is; a quote itself ends them, is escaped and reopens.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    // The path /opt/it's/shell becomes '/opt/it'\''s/shell', which sh reads as one word.
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::u16string NautilusScripts::folder() {
    return qvutils::join(os::localAppDataFolder(), u"nautilus/scripts/Trimora");
}

std::string NautilusScripts::scriptText(const std::string& shellProgram, const std::string& action,
                                        const std::u16string& caption) {
    // A caption that does not convert leaves only the script's comment without a name. With exec
    // the program replaces the shell, so its exit status is the script's.
    return "#!/bin/sh\n# Trimora: \"" + os::utf16ToUtf8(i18n::withoutAccessKey(caption)).value_or("") +
           "\" on the files selected in GNOME Files.\nexec " + shellQuoted(shellProgram) + " --nautilus-selection " +
           action + "\n";
}

os::Win32Error NautilusScripts::install(const std::u16string& shellProgram) {
    // The program's name as the file system holds it: a folder name that is not UTF-8 keeps its bytes.
    const std::string program = os::nativePath(shellProgram);
    // Checked before the folders are made, so a refused path leaves nothing behind.
    if (program.empty())
        return os::ERROR_INVALID_NAME;
    const std::u16string scripts = folder();
    if (const os::Win32Error e = os::createDirectories(scripts); e != os::ERROR_SUCCESS_)
        return e;
    for (const auto& popup : makeShellCommandTree()) {
        // The cast is unchecked: every top-level entry of the tree must be a submenu.
        for (const auto& command : static_cast<const TRMShellCommandSubmenu&>(*popup).children()) {
            const std::u16string script = qvutils::join(scripts, i18n::withoutAccessKey(command->caption()));
            if (const os::Win32Error e = os::writeFileAtomically(
                    script, scriptText(program, command->action(), command->caption()));
                e != os::ERROR_SUCCESS_)
                return e;
            std::error_code error;
            // Adding keeps the read and write bits the file already has.
            std::filesystem::permissions(os::nativePath(script),
                                         std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                             std::filesystem::perms::others_exec,
                                         std::filesystem::perm_options::add, error);
            if (error)
                return os::win32FromErrno(error.value());
        }
    }
    return os::ERROR_SUCCESS_;
}
