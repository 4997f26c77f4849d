// The end of the session on Linux. The session manager's request to commit data also comes for
// checkpoints that end nothing; only its Die message ends the session, and Qt hands that to the
// application as a Quit event (which then closes the windows and leaves every event loop). The
// handler runs before that, so the program ends its windows its own way first.
#pragma once

#include <memory>

#include "services/ISessionEnd.h"

class QObject;

class SessionEndNotice : public ISessionEnd {
public:
    SessionEndNotice();
    ~SessionEndNotice() override;
    void setHandler(std::function<void()> handler) override;

private:
    std::unique_ptr<QObject> filter_;
    std::function<void()> handler_;
};
