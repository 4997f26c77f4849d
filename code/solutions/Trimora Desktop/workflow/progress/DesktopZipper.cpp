#include "workflow/progress/DesktopZipper.h"

#include "utils/PathUtils.h"
#include "workflow/filelist/ListFile.h"

DesktopZipper::DesktopZipper(ZipWriter::Handle* writer, std::u16string path, std::u16string listFile,
                             LaunchMode launchMode, qvng::IProgress& progress)
    : writer_(writer), path_(std::move(path)), listFile_(std::move(listFile)), launchMode_(launchMode),
      progress_(progress) {}

void DesktopZipper::addFile() {
    // Every name goes in as it is: the zip stores a name code page 437 cannot hold in UTF-8.
    if (writer_ && ZipWriter::addFile(writer_, qvutils::fileName(path_), path_) == ZipWriter::ResultOk)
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
