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
    {IDS_MORE_OPTIONS, u"More options"},
    {IDS_SUCCESS_FILE_SAVED_WITH, u"Success, file saved (%1)"},
    {IDS_TOTAL_FILES_ADDED, u"Total files added: %1"},
    {IDS_FOLDER_MISSING_REMOVE, u"The folder you selected does not exist:\r\n%1\r\nWould you like to remove this folder from the list?"},
    {IDS_PRODUCT_TITLE, u"Trimora Desktop %1"},
    {IDS_REASON_FILE_EXISTS, u"file already exists"},
    {IDS_CANNOT_SAVE_BACKUP_CODE, u"Unable to save original file in backup folder. Error code [%1]. Error message [%2]"},
    {IDS_SIZE_MB, u"MB"},
    {IDS_SIZE_KB, u"KB"},
    {IDS_SIZE_BYTES, u"bytes"},
    {IDS_PDF_SAVE_FAILED, u"Unable to create PDF file (save failed)"},
    {IDS_CSV_FILTER, u"CSV (Comma delimited)"},
    {IDS_PDF_PORTFOLIO, u"File type not supported (PDF portfolio)"},
    {IDS_EMBEDDED_OBJECTS_FLATTENED, u"Embedded objects flattened"},
    {IDS_PDF_LIBRARY_EXCEPTION, u"PDF library exception. Error code [%1]. Error message [%2]."},
    {IDS_TOO_MANY_FILES_TITLE, u"Trimora Desktop %1 - Too many files"},
    {IDS_EXPORT_ORIGINAL_PATH, u"Original path"},
    {IDS_EXPORT_OPTIMIZED_PATH, u"Optimized path"},
    {IDS_INTERNAL_ERROR_CLICK, u"Internal error, click to view details"},
    {IDS_PROGRESS_TITLE, u"%1 - Optimizing"},
    {IDS_DIGITALLY_SIGNED_FILE, u"Digitally signed file."},
    {IDS_DETAILS_WITH_BACKUP, u"Input file: %1\r\nOutput file: %2\r\nBackup file: %3\r\n%4"},
    {IDS_CANNOT_TAG, u"Unable to tag the file"},
    {IDS_DETAILS_WITHOUT_BACKUP, u"Input file: %1\r\nOutput file: %2\r\n%3"},
    {IDS_CANNOT_REFORMAT_PPTX, u"Unable to reformat pptx file."},
    {IDS_TOO_MANY_FILES_CONTENT, u"You are trying to add more than %1 files, but Trimora is limited to %2 files per run "
                                 u"for stability reasons. Do you want to process the first %3 files, or cancel?"},
    {IDS_ZIPPING_ATTACHMENT_OF, u"Zipping attachment %1 of %2"},
    {IDS_ERROR_REPORT, u"Error Report"},
    {IDS_REASON_ACCESS_DENIED, u"access denied"},
    {IDS_REASON_FILE_IN_USE, u"file is open in another program"},
    {IDS_EMBEDDED_OBJECTS_TITLE, u"Embedded Objects Alert"},
    {IDS_REASON_FOLDER_MISSING, u"folder doesn't exist"},
    {IDS_REASON_FILE_MISSING, u"file doesn't exist"},
    {IDS_COLUMN_FILE, u"File"},
    {IDS_CANNOT_WRITE_OPTIMIZED, u"Cannot write optimized file (%1)"},
    {IDS_FILE_NOT_REDUCED, u"File not reduced."},
    {IDS_ENCRYPTED_FILE, u"Password protected or encrypted file."},
    {IDS_ZIP_FILTER, u"Compressed (zipped) Folder"},
    {IDS_CANNOT_REPLACE_ORIGINAL, u"Cannot replace original file (%1)"},
    {IDS_COLUMN_REDUCTION, u"%"},
    {IDS_CANNOT_WRITE_BACKUP, u"Cannot write backup file (%1)"},
    {IDS_CANNOT_READ_ORIGINAL, u"Cannot read original file (%1)"},
    {IDS_OPTIMIZATION_CANCELLED, u"Optimization cancelled."},
    {IDS_UNEXPECTED_STATE, u"The file may have optimized successfully but the internal state is unexpected."},
    {IDS_ERROR_REPORT_INSTRUCTION, u"Trimora was unable to optimize a file due to an error. Please share this problem with us."},
    {IDS_DISK_FULL, u"Insufficient disk space to save file."},
    {IDS_ERROR_REPORT_CONTENT, u"Please share this error report so that we can continue to improve Trmora. This report only contains "
     u"technical details relating to the error, and all information is treated as confidential and anonymous. We "
     u"are sorry for any inconvenience."},
    {IDS_OUTPUT_IN_USE, u"Optimized file not created (in use)."},
    {IDS_FILE_TYPE_NOT_SUPPORTED, u"File type not supported."},
    {IDS_DETAILS, u"Details"},
    {IDS_SEND_REPORT, u"Send report\nThis will open your default email application; you can check the contents of the email "
     u"before sending."},
    {IDS_ORIGINALS_ATTACHED, u"At least one of the files does not exist.\nThe original files have been attached instead."},
    {IDS_HIDE_DETAILS, u"Hide details"},
    {IDS_SEND_SMALLEST, u"Do you want to send the smallest email?"},
    {IDS_COLUMN_ORIGINAL, u"Original"},
    {IDS_COLUMN_OPTIMIZED, u"Optimized"},
    {IDS_EXPORT_ORIGINAL_SIZE, u"Original size"},
    {IDS_FLATTENED_SEND_CONTENT, u"We have \"flattened\" embedded objects in one or more of your attachments. This means smaller files, "
     u"but the recipient won't be able to double-click embedded objects to edit them.\nAre you happy to send the "
     u"smallest email?"},
    {IDS_SEND_SMALLEST_BUTTON, u"Send smallest email\nI understand that embedded objects have been \"flattened\"."},
    {IDS_SEND_ORIGINALS_BUTTON, u"Send originals\nSend the email with the original files attached."},
    {IDS_EMAIL_PATHS_NOT_REPRESENTABLE, u"Your email message cannot be created because the following file names contain characters which "
     u"cannot be passed to your email application:\n%1"},
    {IDS_EMAIL_FAILED, u"An error occurred trying to communicate with your email application.\nPlease make sure that your email "
     u"software is installed and working properly.\n\nInternal error message: %1"},
    {IDS_CANCEL_SENDING_BUTTON, u"Cancel sending\nCancel sending and return to the message compose window."},
    {IDS_ZIP_ALERT_TITLE, u"Zip Compression Alert"},
    {IDS_ZIP_QUESTION, u"Zip your attachments?"},
    {IDS_TOTAL_FILES, u"Total files: %1"},
    {IDS_RESULT_COUNTS, u"Success: %1, Warning: %2, Error: %3"},
    {IDS_COLUMN_SIZE, u"Size"},
    {IDS_ZIP_QUESTION_CONTENT, u"Zipping your attachments will reduce your optimized email from %1 to %2 (%3 smaller).\nWould you "
     u"like to zip your attachments?"},
    {IDS_SEND_ZIPPED_BUTTON, u"Send zipped attachments\nSend my email with attachments zipped."},
    {IDS_DONT_ZIP_BUTTON, u"Don't zip attachments\nSend my attachments without zipping."},
    {IDS_ZIP_SETTINGS_LINK, u"<A HREF=\"%1\">How do I change zip compression settings?</A>"},
    {IDS_UNEXPECTED_EXCEPTION, u"Unexpected exception."},
    {IDS_PROGRESS_TITLE_ZIPPING_ATTACHMENTS, u"%1 - zipping attachments"},
    {IDS_CANNOT_WRITE_BACKUP_CODE, u"Cannot write backup file. Error code [%1]. Error message [%2]"},
    {IDS_VERSION_TOO_NEW, u"File version not yet supported (file too new)."},
    {IDS_CANNOT_READ_ORIGINAL_CODE, u"Cannot read original file. Error code [%1]. Error message [%2]"},
    {IDS_OPTIMIZING_FILE_OF, u"Optimizing file %1 of %2"},
    {IDS_TOO_MANY_FILES_CONTINUE, u"Continue\nJust add the first %1 files."},
    {IDS_TOO_MANY_FILES_CANCEL, u"Cancel\nDo not add any selected files."},
    {IDS_ALREADY_OPTIMIZED, u"File already optimized by Trimora."},
    {IDS_EXPORT_OPTIMIZED_SIZE, u"Optimized size"},
    {IDS_EXPORT_STATUS, u"Status"},
    {IDS_TOO_MANY_FILES_FOOTER, u"<a href=\"%1\">Why is there a limit?</a>"},
    {IDS_FILE_LIMIT_EXCEEDED, u"File limit exceeded"},
    {IDS_VERSION_TOO_OLD, u"File version not supported (too old)."},
    {IDS_SUBFOLDERS_TITLE, u"Trimora Desktop %1 - Subfolders omitted"},
    {IDS_SUBFOLDERS_INSTRUCTION, u"Some folders have not been added"},
    {IDS_SUBFOLDERS_CONTENT, u"Files in subfolders of the folder(s) you are adding have not been added. Please add "
                             u"each folder level separately."},
    {IDS_DONT_SHOW_AGAIN, u"Don't show this again"},
    {IDS_FLATTENED_SAVE_CONTENT, u"We have \"flattened\" embedded objects in one or more of your attachments. This means smaller files, "
     u"but the you won't be able to double-click embedded objects to edit them.\nDo you still wish to optimize "
     u"these files?"},
    {IDS_CANCEL_OPTIMIZATION_BUTTON, u"Cancel optimization\nCancel optimization of the email message(s)."},
    {IDS_SUCCESS_FILE_SAVED, u"Success, file saved"},
    {IDS_RESAVE_NEEDED, u"File feature unsupported (resave file and try again)."},
    {IDS_SAVE_SMALLEST, u"Do you want to save the smallest email?"},
    {IDS_UNABLE_TO_OPEN, u"Unable to open file"},
    {IDS_CANNOT_SAVE_OPTIMIZED_CODE, u"Unable to save optimized file in folder. Error code [%1]. Error message [%2]"},
    {IDS_VERSION_TEXT, u"Version 9.1.4 (Linux)"},
    {IDS_SAVE_SMALLEST_BUTTON, u"Save smallest email\nI understand that embedded objects have been \"flattened\"."},
    {IDS_ZIPPING_FILE_OF, u"Zipping file %1 of %2"},
    {IDS_DROP_FILES_HINT, u"Click \u201CAdd files\u201D or drag files here to start"},
    {IDS_WORKER_NOT_CREATED, u"Optimize thread could not be created. Error code [%1]. Error message [%2]"},
    {IDS_PROGRESS_TITLE_ZIPPING_FILES, u"%1 - zipping files"},
    {IDS_EMBEDDED_SETTINGS_LINK, u"<A HREF=\"%1\">How do I change embedded objects settings?</A>"},
    {IDS_CANNOT_WRITE_OPTIMIZED_CODE, u"Cannot write optimized file. Error code [%1]. Error message [%2]"},
    {IDS_TROUBLESHOOTING_LINK, u"<a href=\"%1\">Click here for troubleshooting tips</a>"},
    {IDS_NO_OPTIMIZED_PATH, u"Could not determine base optimized path"},
    {IDS_NO_BACKUP_PATH, u"Could not determine base replace original and create backup path"},
    {IDS_ABOUT_PRODUCT_TITLE, u"Trimora Desktop %1"},
    {IDS_CHOOSE_FOLDER, u"Choose folder..."},
    {IDS_SAVE_OPTIMIZED_COPY, u"Create optimized copy"},
    {IDS_SAVE_BACKUP_REPLACE, u"Back up and replace original"},
    {IDS_SAVE_REPLACE, u"Replace original"},
    {IDS_SAME_FOLDER_AS_ORIGINAL, u"Same folder as original"},
    {IDS_TIFF_ALREADY_COMPRESSED, u"TIFF file is already compressed"},
    {IDS_TIFF_UNSUPPORTED_TAGS, u"TIFF file contains unsupported tags"},
    {IDS_CREATE_COPY_IN, u"&Create copy in:"},
    {IDS_CREATE_BACKUP_IN, u"&Create backup in:"},
    {IDS_CHOOSER_OPTIMIZED_COPY, u"Create optimized copy"},
    {IDS_CHOOSER_BACKUP_REPLACE, u"Back up and replace original"},
    {IDS_CHOOSER_REPLACE, u"Replace original"},
    {IDS_CHOOSER_OPTIMIZE_ZIP, u"Optimize and zip"},
    {IDS_CHOOSER_OPTIMIZE_EMAIL, u"Optimize and email"},
    {IDS_CHOOSER_OPTIMIZE_EMAIL_ZIPPED, u"Optimize and email (zipped)"},
    {IDS_EXPORT_DETAILS, u"Details"},
    {IDS_STATUS_SUCCESS, u"Success"},
    {IDS_STATUS_CANCELED, u"Canceled"},
    {IDS_STATUS_FAILED, u"Failed"},
    {IDS_STATUS_NOT_REDUCED, u"Not reduced"},
    {IDS_EXPORT_FAILED, u"Export failed: %1"},
    {IDS_UNKNOWN_ERROR, u"Unknown error"},
    {IDS_LANGUAGE_CODE, u"en"},
    {IDS_PROFILE_COPY_SUFFIX, u" (Copy)"},
    {IDS_PROFILE_NAME_LABEL, u"Name:"},
    {IDS_EXAMPLE, u"Example:"},
    {IDS_AFTER_NAME, u"After name"},
    {IDS_BEFORE_NAME, u"Before name"},
    {IDS_PAGE_POWERPOINT, u"PowerPoint"},
    {IDS_PAGE_WORD, u"Word"},
    {IDS_PAGE_EXCEL, u"Excel"},
    {IDS_EDIT_PROFILE_CAPTION, u"Edit Optimize Profile"},
    {IDS_NEW_PROFILE_CAPTION, u"New Optimize Profile"},
    {IDS_EXAMPLE_FILE, u"File"},
    {IDS_PROFILE_SETTINGS_LINK, u"<a>How do these settings affect my files?</a>"},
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
    {IDS_FILE_TOO_SMALL, u"File smaller than the minimum size set for optimization."},
    {IDS_TYPE_NOT_SELECTED, u"File type not selected for optimization."},
    {IDS_ORIGINAL_CHANGED, u"The original file changed while it was optimized; it was not replaced."},
    {IDS_ORIGINAL_KEPT_AS, u"Cannot replace original file (%1). The original file is now %2"},
    {IDS_ZIP_NOT_CREATED, u"The zip file %1 could not be created."},
    {IDS_FILES_NOT_ZIPPED, u"These files could not be put into the zip file %1:"},
    {IDS_PROFILE_NOT_SAVED, u"The profile \"%1\" could not be saved.\n%2"},
    {IDS_PROFILE_NOT_RENAMED, u"The profile \"%1\" could not be renamed to \"%2\". Your changes were saved under its old name."},
    {IDS_PROFILE_NOT_DELETED, u"The profile \"%1\" could not be moved to the trash."},
    {IDS_NAME_TEXT_CHARACTERS, u"A file name cannot contain any of these characters: \" * / : < > ? \\ |"},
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
