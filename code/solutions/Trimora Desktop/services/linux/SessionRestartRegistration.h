// Restart registration on Linux: when the session manager saves the session, the program asks to
// be started again, without arguments, if it was running.
#pragma once

#include "services/IRestartRegistration.h"

class SessionRestartRegistration : public IRestartRegistration {
public:
    void registerForRestart() override;
};
