// Whether the commands of a list window's command bar and menu are enabled.
#pragma once

class ICommandButtonStateController {
public:
    virtual ~ICommandButtonStateController() = default;
    virtual bool isEnabled(int commandId) const = 0;
};
