// The end of the user's desktop session (log-off or shut-down), as the session manager reports
// it to the program. User-interface thread only.
#pragma once

#include <functional>

class ISessionEnd {
public:
    virtual ~ISessionEnd() = default;
    // The handler runs when the session ends; it replaces the one set before, and an empty
    // handler stops the calls.
    virtual void setHandler(std::function<void()> handler) = 0;
};
