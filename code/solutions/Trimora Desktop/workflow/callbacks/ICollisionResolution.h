// The run's answer to "Replace or Skip Files" (CollisionAction).
#pragma once

class ICollisionResolution {
public:
    virtual ~ICollisionResolution() = default;
    virtual void setCollisionAction(int action) = 0;
    virtual int getCollisionAction() const = 0;
};
