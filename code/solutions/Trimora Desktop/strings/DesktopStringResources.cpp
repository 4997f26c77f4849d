#include "strings/DesktopStringResources.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "strings/DesktopStringIds.h"

namespace {

struct Row {
    int id;
    std::u16string_view text;
};

// One row per text, in id order.
constexpr Row kTable[] = {
    {IDS_SIZE_MB, u"MB"},
    {IDS_SIZE_KB, u"KB"},
    {IDS_SIZE_BYTES, u"bytes"},
    {IDS_TOO_MANY_FILES_TITLE, u"Trimora Desktop %1 - Too many files"},
    {IDS_DIGITALLY_SIGNED_FILE, u"Digitally signed file."},
    {IDS_TOO_MANY_FILES_CONTENT, u"You are trying to add more than %1 files, but Trimora is limited to %2 files per run "
                                 u"for stability reasons. Do you want to process the first %3 files, or cancel?"},
    {IDS_ERROR_REPORT, u"Error Report"},
    {IDS_ENCRYPTED_FILE, u"Password protected or encrypted file."},
    {IDS_ZIP_FILTER, u"Compressed (zipped) Folder"},
    {IDS_ERROR_REPORT_INSTRUCTION, u"Trimora was unable to optimize a file due to an error. Please share this problem with us."},
    {IDS_ERROR_REPORT_CONTENT, u"Please share this error report so that we can continue to improve Trmora. This report only contains "
     u"technical details relating to the error, and all information is treated as confidential and anonymous. We "
     u"are sorry for any inconvenience."},
    {IDS_FILE_TYPE_NOT_SUPPORTED, u"File type not supported."},
    {IDS_DETAILS, u"Details"},
    {IDS_SEND_REPORT, u"Send report\nThis will open your default email application; you can check the contents of the email "
     u"before sending."},
    {IDS_HIDE_DETAILS, u"Hide details"},
    {IDS_UNEXPECTED_EXCEPTION, u"Unexpected exception."},
    {IDS_TOO_MANY_FILES_CONTINUE, u"Continue\nJust add the first %1 files."},
    {IDS_TOO_MANY_FILES_CANCEL, u"Cancel\nDo not add any selected files."},
    {IDS_TOO_MANY_FILES_FOOTER, u"<a href=\"%1\">Why is there a limit?</a>"},
    {IDS_FILE_LIMIT_EXCEEDED, u"File limit exceeded"},
    {IDS_SUBFOLDERS_TITLE, u"Trimora Desktop %1 - Subfolders omitted"},
    {IDS_SUBFOLDERS_INSTRUCTION, u"Some folders have not been added"},
    {IDS_SUBFOLDERS_CONTENT, u"Files in subfolders of the folder(s) you are adding have not been added. Please add "
                             u"each folder level separately."},
    {IDS_DONT_SHOW_AGAIN, u"Don't show this again"},
    {IDS_VERSION_TEXT, u"Version 9.1.4 (Linux)"},
    {IDS_TROUBLESHOOTING_LINK, u"<a href=\"%1\">Click here for troubleshooting tips</a>"},
    {IDS_ABOUT_PRODUCT_TITLE, u"Trimora Desktop %1"},
    {IDS_LANGUAGE_CODE, u"en"},
    {IDS_HELP_NOT_AVAILABLE, u"The help file could not be opened:\n%1"},
    {IDS_LIST_FILE_UNUSABLE, u"The list of files %1 cannot be used: %2"},
    {IDS_LIST_FILE_UNREADABLE, u"it cannot be read (%1)."},
    {IDS_LIST_FILE_TOO_LARGE, u"it is larger than %1 bytes."},
    {IDS_LIST_FILE_TOO_MANY_LINES, u"it holds more than %1 lines."},
    {IDS_LIST_FILE_LINE_TOO_LONG, u"a line is longer than %1 characters."},
    {IDS_LIST_FILE_NOT_UTF16, u"it is not a list of paths in UTF-16 text."},
    {IDS_ARGUMENT_HAS_QUOTE, u"The command line cannot pass on the path %1: it contains a double quote."},
    {IDS_ARGUMENT_NOT_UTF8, u"The command line cannot pass on an argument that is not UTF-8 text: %1"},
    {IDS_WORK_FOLDER_FAILED, u"No work folder could be made in %1 (%2)."},
};

static_assert(std::is_sorted(std::begin(kTable), std::end(kTable),
                             [](const Row& a, const Row& b) { return a.id < b.id; }),
              "the string table is looked up by binary search");
static_assert(std::adjacent_find(std::begin(kTable), std::end(kTable),
                                 [](const Row& a, const Row& b) { return a.id == b.id; }) == std::end(kTable),
              "one row per id");

} // namespace

std::u16string DesktopStringResources::loadString(int id) const {
    const auto* row = std::lower_bound(std::begin(kTable), std::end(kTable), id,
                                       [](const Row& r, int wanted) { return r.id < wanted; });
    if (row != std::end(kTable) && row->id == id)
        return std::u16string(row->text);
    return EnglishStringResources().loadString(id);
}
