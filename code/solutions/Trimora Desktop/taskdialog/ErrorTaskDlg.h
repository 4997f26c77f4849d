// The error report: an internal error's text under expandable details, with a command link that
// prepares a report for the user's mail program as a "mailto:" link to check and send.
#pragma once

#include <string>
#include <string_view>

#include "services/WindowHandle.h"

inline constexpr std::u16string_view kSupportAddress = u"support@alderwyn.example";

class ErrorTaskDlg {
public:
    ErrorTaskDlg(WindowHandle parent, std::u16string errorText);
    virtual ~ErrorTaskDlg() = default;

    // Runs the dialog; "Send report" opens the mail link through the desktop's opener.
    void show();

    // The report's link: subject with the version, body with the system and the error. Every
    // character but letters, digits and "!()*-._" is escaped as its UTF-8 bytes ("%0a", "%20").
    static std::u16string buildReportLink(std::u16string_view version, std::u16string_view systemText,
                                          std::u16string_view errorText);
    static std::u16string escapeForLink(std::u16string_view text);

private:
    WindowHandle parent_;
    std::u16string errorText_;
};
