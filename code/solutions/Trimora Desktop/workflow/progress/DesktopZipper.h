// One ZIP step of a progress run: adds one listed path to the run's zip on the step's worker, under
// its file name as it is. A file that cannot go into the zip (no zip, a failed add) is reported to
// the Outlook add-in as a result line of the list file, which then sends it as an attachment of
// its own; Explorer runs leave it out. Built on the user-interface thread, used by
// its worker only, read back after the worker has ended.
#pragma once

#include <string>

#include "engine/settings/IProgress.h"
#include "engine/zip/ZipWriter.h"
#include "settings/constants/SettingsType.h"

class DesktopZipper {
public:
    enum Outcome {
        Pending,
        Added,
        ReportedOnListFile,
        LeftOut,     // an Explorer run: the file is not in the zip
        NotReported, // the result line could not be written: the add-in would count the file as zipped
    };

    // writer may be null (no zip could be made); the writer and progress are borrowed.
    DesktopZipper(ZipWriter::Handle* writer, std::u16string path, std::u16string listFile,
                  LaunchMode launchMode, qvng::IProgress& progress);

    // The worker: adds the file under its name, or reports it; then one unit of progress.
    void addFile();
    // The file stays out of the zip (its worker could not start): reported as addFile would.
    void leaveOut();
    Outcome outcome() const { return outcome_; }
    const std::u16string& path() const { return path_; }

private:
    ZipWriter::Handle* writer_;
    std::u16string path_;
    std::u16string listFile_;
    LaunchMode launchMode_;
    qvng::IProgress& progress_;
    Outcome outcome_ = Pending;
};
