// The task dialog on Qt Widgets: main instruction over the content, command links, expandable
// details, common buttons, a verification check box and a footer, with links that stay in the
// program (their targets go to the caller).
#pragma once

#include <QString>

#include "services/ITaskDialogHost.h"

class QtTaskDialogHost : public ITaskDialogHost {
public:
    int run(WindowHandle parent, const TaskDialogContent& content,
            const std::function<void(const std::u16string& target)>& onLink, bool& verificationChecked) override;
};

// A text with <a href="...">...</a> links as rich text: everything else is shown as written
// (escaped), line breaks included. Also used for links without a target ("<a>text</a>").
QString linkTextToHtml(const std::u16string& text);
