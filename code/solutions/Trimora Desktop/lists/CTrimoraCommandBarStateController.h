// The rules that enable the commands of the main window and the results dialog. Built on the
// stack each time the command states are updated.
#pragma once

#include "lists/ICommandButtonStateController.h"
#include "lists/IUIStateInformation.h"

class CTrimoraCommandBarStateController : public ICommandButtonStateController {
public:
    // The state is borrowed for the controller's life.
    explicit CTrimoraCommandBarStateController(const IUIStateInformation& state) : state_(state) {}

    bool isEnabled(int commandId) const override;

private:
    const IUIStateInformation& state_;
};
