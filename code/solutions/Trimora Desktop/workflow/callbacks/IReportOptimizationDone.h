// The outcome of one file: its status (OptimizeStatus) and the result flags.
#pragma once

#include "platform/os/AccessNarrowing.h"

class IReportOptimizationDone {
public:
    virtual ~IReportOptimizationDone() = default;
    virtual void setStatus(int status) = 0;
    // Office: an embedded object remains (it was not flattened); PDF: hidden content was found.
    virtual void setHasEmbeddedContent(bool value) = 0;
    // Embedded objects were turned into pictures.
    virtual void setEmbeddedObjectsFlattened(bool value) = 0;
    // Some pictures were left as they are: their metadata passes what one picture may carry.
    virtual void setPicturesOverMetadataLimit(bool value) = 0;
    // Who lost the access the original gave them on the placed file or its backup.
    virtual void setAccessNarrowed(os::AccessNarrowing value) = 0;
};
