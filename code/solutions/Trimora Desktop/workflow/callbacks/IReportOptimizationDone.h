// The outcome of one file: its status (OptimizeStatus) and the result flags.
#pragma once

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
    // The placed file (or its backup) could not take the original's ACL: its named users and
    // groups lost their access.
    virtual void setAccessNarrowed(bool value) = 0;
};
