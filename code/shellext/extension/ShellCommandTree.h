// The context menu's commands, in menu order.
#pragma once

#include <memory>
#include <vector>

#include "extension/TRMShellCommand.h"

// A fresh tree: the popup for selections with a supported file (create copies, back up and
// replace, replace, optimise and zip, optimise and e-mail, optimise and e-mail zipped, add),
// then the popup for selections without one (zip, zip and e-mail). Exactly one of the two is
// visible for any selection without a folder.
std::vector<std::shared_ptr<TRMShellCommand>> makeShellCommandTree();
