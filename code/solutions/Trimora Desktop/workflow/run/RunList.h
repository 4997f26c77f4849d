// What one run works on and hands from step to step: the file list and the paths and answers
// around it. The workflow owns it; the progress controller and the results read and change it on
// the main thread.
#pragma once

#include <string>
#include <vector>

#include "workflow/common/WorkFolder.h"
#include "workflow/filelist/FileList.h"
#include "workflow/run/WorkflowCodes.h"

struct RunList {
    FileList files;
    int collisionAction = CollisionKeepBoth;
    std::u16string listFile;
    // Outlook: the list file's first line (a path or "NOCOMPRESSION"); Explorer zip actions: the
    // zip chosen or derived.
    std::u16string zipTarget;
    // The paths read from the list file (in Explorer zip and e-mail actions: their copies in the
    // work folder); zipping and e-mailing take them from here.
    std::vector<std::u16string> listedPaths;
    // Explorer zip and e-mail actions: the user's file each listed copy was made from, in the same
    // order (what the user is told of).
    std::vector<std::u16string> listedOriginals;
    // Explorer zip and e-mail actions: the run's own temporary folder, and its subfolder "Zip".
    WorkFolder workFolder;
    std::u16string zipFolder;
};
