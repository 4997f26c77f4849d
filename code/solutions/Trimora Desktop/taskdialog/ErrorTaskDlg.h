// The error report: an internal error's text under expandable details, with a command link that
// prepares a report for the user's mail program as a "mailto:" link to check and send. The report
// is anonymous: it gives the type and size of the file the error happened to, never a path of it,
// and names the home folder "~".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/WindowHandle.h"

inline constexpr std::u16string_view kSupportAddress = u"support@alderwyn.example";

// The file an error happened to, as the report tells of it.
struct ReportedFile {
    std::u16string extension; // ".pptx"; empty for a name without one
    std::uint64_t size = 0;
    // Where the error text may name the file (its input, output and backup paths): the report
    // leaves them and their folders out.
    std::vector<std::u16string> paths;
};

class ErrorTaskDlg {
public:
    ErrorTaskDlg(WindowHandle parent, std::u16string errorText,
                 std::optional<ReportedFile> file = std::nullopt);
    virtual ~ErrorTaskDlg() = default;

    // Runs the dialog, the error text whole under its details; "Send report" opens the mail link
    // through the desktop's opener, and says in a message box when no mail program took it.
    void show();

    // The report's link: subject with the version, body with the system, the file's type and size
    // (when fileText is not empty) and the error. Every character but letters, digits and
    // "!()*-._" is escaped as its UTF-8 bytes ("%0a", "%20").
    static std::u16string buildReportLink(std::u16string_view version, std::u16string_view systemText,
                                          std::u16string_view fileText, std::u16string_view errorText);
    static std::u16string escapeForLink(std::u16string_view text);
    // "Type: .pptx\nSize: 1234 bytes".
    static std::u16string describeFile(const ReportedFile& file);
    // The text with each of the paths shown as "<file>" and each of their folders as "<folder>"
    // (the longest first), then what lies in the home folder as "~/...".
    static std::u16string withoutPaths(std::u16string_view text, const std::vector<std::u16string>& paths,
                                       std::u16string_view home);

private:
    WindowHandle parent_;
    std::u16string errorText_;
    std::optional<ReportedFile> file_;
};
