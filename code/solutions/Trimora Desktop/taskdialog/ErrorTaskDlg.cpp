/*
 * Shows an error and, if the user chooses to report it, hands the desktop a mailto link with a
 * prepared message. The text on screen is the full error text, while the one in the link first has
 * the file's listed paths, their folders and the home folder replaced by placeholders. The file
 * itself is described only by type and size. Subject and body are percent-encoded as UTF-8 before
 * they are joined into the link.
 */
#include "taskdialog/ErrorTaskDlg.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "help/HelpTopics.h"
#include "osinfo/OSInfo.h"
#include "platform/os/Files.h"
#include "services/DesktopServices.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "taskdialog/TRMMessageBox.h"
#include "taskdialog/TRMTaskDialog.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"

namespace {

constexpr int kSendReportButton = 100;

// Only these ASCII characters go into the link as they are. Characters such as "&", "?", "%" and
// "#" have a meaning in a link and would cut or change the field, so they are escaped.
bool isLinkSafe(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'!' || c == U'(' ||
           c == U')' || c == U'*' || c == U'-' || c == U'.' || c == U'_';
}

// Writes one byte as two hex digits, high half first: a line feed, 0x0A, becomes "%0a".
void appendEscapedByte(std::u16string& out, unsigned byte) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    out += u'%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

} // namespace

ErrorTaskDlg::ErrorTaskDlg(WindowHandle parent, std::u16string errorText, std::optional<ReportedFile> file)
    : parent_(parent), errorText_(std::move(errorText)), file_(std::move(file)) {}

std::u16string ErrorTaskDlg::escapeForLink(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A surrogate pair is joined into one code point and its second half skipped: D83D DE00
        // gives 0x10000 + 0xF400 + 0x200 = 0x1F600. Encoding the halves separately would not be
        // valid UTF-8.
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;  // an unpaired surrogate has no UTF-8 form
        if (isLinkSafe(c)) {
            out += static_cast<char16_t>(c);
        } else if (c < 0x80) {
            appendEscapedByte(out, c);
        } else if (c < 0x800) {
            // Two-byte form: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, written "%c3%a9".
            appendEscapedByte(out, 0xC0 | (c >> 6));
            appendEscapedByte(out, 0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            appendEscapedByte(out, 0xE0 | (c >> 12));
            appendEscapedByte(out, 0x80 | ((c >> 6) & 0x3F));
            appendEscapedByte(out, 0x80 | (c & 0x3F));
        } else {
            appendEscapedByte(out, 0xF0 | (c >> 18));
            appendEscapedByte(out, 0x80 | ((c >> 12) & 0x3F));
            appendEscapedByte(out, 0x80 | ((c >> 6) & 0x3F));
            appendEscapedByte(out, 0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string ErrorTaskDlg::buildReportLink(std::u16string_view version, std::u16string_view systemText,
                                             std::u16string_view fileText, std::u16string_view errorText) {
    const std::u16string subject = u"Error report: " + std::u16string(version) + u" ";
    std::u16string body = u"OS version:\n" + std::u16string(systemText);
    if (!fileText.empty())
        body += u"\n\nFile:\n" + std::u16string(fileText);
    body += u"\n\nError message:\n" + std::u16string(errorText);
    // Only the values are escaped; "?Subject=" and "&body=" must stay literal, as they separate
    // the fields.
    return u"mailto:" + std::u16string(kSupportAddress) + u"?Subject=" + escapeForLink(subject) + u"&body=" +
           escapeForLink(body);
}

std::u16string ErrorTaskDlg::describeFile(const ReportedFile& file) {
    return u"Type: " + (file.extension.empty() ? u"(none)" : file.extension) + u"\nSize: " +
           qvutils::decimalText(file.size) + u" bytes";
}

std::u16string ErrorTaskDlg::withoutPaths(std::u16string_view text, const std::vector<std::u16string>& paths,
                                          std::u16string_view home) {
    std::vector<std::pair<std::u16string, std::u16string_view>> hidden;
    for (const auto& path : paths) {
        if (path.empty())
            continue;
        hidden.emplace_back(path, u"<file>");
        // A folder of one character, such as "/", is left out, because replacing it would hit
        // every slash in the text.
        if (const std::u16string folder = qvutils::parent(path); folder.size() > 1)
            hidden.emplace_back(folder, u"<folder>");
    }
    // A path inside another is replaced after it, never cut out of it first.
    std::stable_sort(hidden.begin(), hidden.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    // Added after the sort so that it comes last, once the longer placeholders are in place. The
    // slash keeps a home of "/home/u" from matching "/home/user2"; an empty home would search for
    // a bare slash, hence the length check.
    if (home.size() > 1)
        hidden.emplace_back(std::u16string(home) + u"/", u"~/");
    std::u16string out(text);
    for (const auto& [what, shown] : hidden) {
        // The search goes on behind the inserted placeholder, so inserted text is not matched
        // again by the same entry.
        std::size_t at = out.find(what);
        for (; at != std::u16string::npos; at = out.find(what, at + shown.size()))
            out.replace(at, what.size(), shown);
    }
    return out;
}

void ErrorTaskDlg::show() {
    const std::vector<TRMTaskDialogButton> buttons{{IDS_SEND_REPORT, u"", kSendReportButton}};
    TRMTaskDialog dialog(parent_, IDS_ERROR_REPORT, IDS_ERROR_REPORT_INSTRUCTION, -1, buttons);
    dialog.content = loadString(IDS_ERROR_REPORT_CONTENT);
    dialog.expandedInformation = errorText_;
    dialog.mainIcon = TaskDialogIconError;
    dialog.footer = formatMessage(loadString(IDS_TROUBLESHOOTING_LINK), {kHelpTopicTroubleshooting});
    // Any other way of closing the dialog ends here, before system details are gathered or a link
    // is built.
    if (dialog.show() != kSendReportButton)
        return;
    const OSInfo system;
    const std::u16string systemText = system.name() + u" " + system.kernel();
    // Without a file there are no paths to hide, but the home folder is still replaced in the
    // error text.
    const std::vector<std::u16string> paths = file_ ? file_->paths : std::vector<std::u16string>{};
    const std::u16string link = buildReportLink(loadString(IDS_VERSION_TEXT), systemText,
                                                file_ ? describeFile(*file_) : u"",
                                                withoutPaths(errorText_, paths, os::homeFolder()));
    // The link itself says nothing to the user: only that no mail program took it.
    IShellOpen& shell = *desktopServices().shell;
    if (!shell.open(link))
        showMessageBox(parent_, formatMessage(loadString(IDS_REPORT_NO_MAIL_PROGRAM), {shell.errorText()}),
                       TaskDialogIconError);
}
