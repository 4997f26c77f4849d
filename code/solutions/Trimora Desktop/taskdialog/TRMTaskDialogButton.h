// A custom button of a task dialog, shown as a command link. An empty text means the text of the
// string id; a text's first line is the link's title and the rest its note.
#pragma once

#include <string>

struct TRMTaskDialogButton {
    int stringId = -1;
    std::u16string text;
    int buttonId = 0;
};
