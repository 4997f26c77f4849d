// Asks the session to start the program again (without arguments) when it restarts the session.
#pragma once

class IRestartRegistration {
public:
    virtual ~IRestartRegistration() = default;
    virtual void registerForRestart() = 0;
};
