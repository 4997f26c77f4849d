// The run's cancelled flag: set on the user-interface thread, read by the running worker.
#pragma once

class ICancellation {
public:
    virtual ~ICancellation() = default;
    virtual void setCancelled(bool cancelled) = 0;
    virtual bool isCancelled() const = 0;
};
