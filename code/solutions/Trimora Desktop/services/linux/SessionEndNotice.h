// The end of the session on Linux: the session manager asks the program to commit its data
// before it logs the user off or shuts down (QGuiApplication::commitDataRequest).
#pragma once

#include <QMetaObject>

#include "services/ISessionEnd.h"

class SessionEndNotice : public ISessionEnd {
public:
    ~SessionEndNotice() override;
    void setHandler(std::function<void()> handler) override;

private:
    QMetaObject::Connection connection_;
};
