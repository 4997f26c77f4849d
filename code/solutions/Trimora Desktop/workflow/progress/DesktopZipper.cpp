#include "workflow/progress/DesktopZipper.h"

#include "utils/PathUtils.h"
#include "utils/TextConversion.h"
#include "workflow/filelist/ListFile.h"

DesktopZipper::DesktopZipper(ZipWriter::Handle* writer, std::u16string path, std::u16string listFile,
                             LaunchMode launchMode, qvng::IProgress& progress)
    : writer_(writer), path_(std::move(path)), listFile_(std::move(listFile)), launchMode_(launchMode),
      progress_(progress) {}

void DesktopZipper::addFile() {
    const std::u16string name = qvutils::fileName(path_);
    // Entry names are stored in the OEM code page; a name that does not come back unchanged stays out.
    const bool nameFits = !qvutils::toCodePageLossless(name, qvutils::kOemCodePage).empty();
    if (writer_ && nameFits && ZipWriter::addFile(writer_, name, path_) == ZipWriter::ResultOk)
        outcome_ = Added;
    else
        leaveOut();
    progress_.advance(1, false); // a cancel is seen by the dialog's poll after the step
}

void DesktopZipper::leaveOut() {
    if (launchMode_ == LaunchModeShell)
        outcome_ = LeftOut;
    else
        outcome_ =
            appendListFileLine(listFile_, path_) == os::ERROR_SUCCESS_ ? ReportedOnListFile : NotReported;
}
