// The optimiser's own record of one file's outcome; the worker copies it to the controller after
// the file. Status 5 (running) until a path that ends the file sets it.
#pragma once

#include "workflow/callbacks/IReportOptimizationDone.h"
#include "workflow/filelist/FileToOptimize.h"

class ReportOptimizationDone : public IReportOptimizationDone {
public:
    void setStatus(int value) override { status = value; }
    void setHasEmbeddedContent(bool value) override { hasEmbeddedContent = value; }
    void setEmbeddedObjectsFlattened(bool value) override { embeddedObjectsFlattened = value; }
    void setPicturesOverMetadataLimit(bool value) override { picturesOverMetadataLimit = value; }
    void setAccessNarrowed(os::AccessNarrowing value) override { accessNarrowed = value; }

    int status = OptimizeStatusRunning;
    bool hasEmbeddedContent = false;
    bool embeddedObjectsFlattened = false;
    bool picturesOverMetadataLimit = false;
    os::AccessNarrowing accessNarrowed{};
};
