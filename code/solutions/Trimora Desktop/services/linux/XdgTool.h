// The desktop's xdg tools (xdg-open, xdg-email), found in PATH and started with an argument vector.
// They hand their target to the user's program and usually end at once; one still running after
// waitMs (a program it started and waits for) counts as done and is left to run on.
#pragma once

#include <span>
#include <string>
#include <vector>

// Empty when the tool did its work; otherwise why not, in the user's language. statusTexts are
// the string ids of the reasons for the exit statuses 1, 2, ... in the tool's own terms; another
// status is named by its number. User-interface thread: it waits.
std::u16string runXdgTool(const std::string& name, const std::vector<std::string>& argv, int waitMs,
                          std::span<const int> statusTexts);
