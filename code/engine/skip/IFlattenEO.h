// The run's answer to whether embedded objects are flattened; set by the workflow, read by the
// Office tag settings.
#pragma once

class IFlattenEO {
public:
    virtual ~IFlattenEO() = default;
    virtual void setFlattenEmbeddedObjects(bool flatten) = 0;
    virtual bool getFlattenEmbeddedObjects() const = 0;
};
