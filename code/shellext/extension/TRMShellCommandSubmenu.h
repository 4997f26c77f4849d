// A popup of the context menu holding its commands in menu order. It carries nothing out itself.
#pragma once

#include <memory>
#include <vector>

#include "extension/TRMShellCommand.h"

class TRMShellCommandSubmenu : public TRMShellCommand {
public:
    using Children = std::vector<std::shared_ptr<TRMShellCommand>>;

    TRMShellCommandSubmenu(int captionId, ShellCommandShownFor shownFor, Children children);

    bool execute(const std::vector<std::u16string>& paths) const override;
    const Children& children() const { return children_; }

private:
    Children children_;
};
