// Base of values shared by reference count. The count is a plain integer: a family of handles
// lives on one thread.
#pragma once

#include <cstdint>

class RCObject {
public:
    void addReference() { ++references_; }
    // Deletes the object when the last reference goes.
    void removeReference() {
        if (--references_ == 0)
            delete this;
    }
    bool isShared() const { return references_ > 1; }
    bool isShareable() const { return shareable_; }

protected:
    RCObject() = default;
    RCObject(const RCObject&) : references_(0), shareable_(true) {}
    RCObject& operator=(const RCObject&) { return *this; }
    virtual ~RCObject() = 0;

private:
    std::int32_t references_ = 0;
    bool shareable_ = true;
};

inline RCObject::~RCObject() = default;
