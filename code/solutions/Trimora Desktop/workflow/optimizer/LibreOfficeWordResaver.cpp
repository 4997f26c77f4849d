#include "workflow/optimizer/LibreOfficeWordResaver.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/Process.h"
#include "utils/PathUtils.h"
#include "workflow/common/Uuid.h"

bool LibreOfficeWordResaver::resaveWithWord(const std::u16string& input, const std::u16string& output) {
    // An argument that begins with "-" would be an option to LibreOffice.
    if (input.empty() || input.front() != u'/')
        return false;
    const auto uuid = newUuidText();
    if (!uuid)
        return false;
    const std::u16string work = os::tempDirectory() + u"TRMresave" + *uuid;
    if (os::createDirectory(work, 0700) != os::ERROR_SUCCESS_)
        return false;
    const std::string native = os::nativePath(work);
    // "timeout" signals the whole group LibreOffice starts.
    const std::vector<std::string> argv{
        "timeout", "--kill-after=10", std::to_string(kTimeLimitSeconds), "soffice", "--headless", "--norestore",
        "--nolockcheck", "-env:UserInstallation=file://" + native + "/profile", "--convert-to", "doc:MS Word 97",
        "--outdir", native + "/out", os::nativePath(input)};
    const os::ProcessResult run = os::runProcess("timeout", argv);
    const std::u16string converted = qvutils::join(work, u"out/" + qvutils::stem(input) + u".doc");
    const bool ok = run.startError == 0 && run.exited && run.exitCode == 0 && os::exists(converted) &&
                    os::moveFileReplace(converted, output) == os::ERROR_SUCCESS_;
    std::error_code ignored;
    std::filesystem::remove_all(native, ignored);
    return ok;
}
