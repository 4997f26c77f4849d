#include "Outlook Addin/strings/OutlookStringTable.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<int, std::u16string_view>, 33> kEnglish{{
    {IDS_ZIP_FAILED,
     u"Trimora encountered a problem when trying to zip your attachments.  We have been unable to return your emails "
     u"and attachments to their original state, so you will unfortunately need to reattach the files before you "
     u"send.\n\nWe apologize for the inconvenience. Please report this \"Zip/Outlook\" problem to "
     u"support@alderwyn.example."},
    {IDS_SETTINGS_MENU, u"Settings..."},
    {IDS_OPTIMIZE_ATTACHMENTS, u"Optimize Attachments"},
    {IDS_SETTINGS, u"Settings"},
    {IDS_MANAGE_TIP, u"Change how Trimora optimizes your email attachments, or get help"},
    {IDS_HELP_TIP, u"Get help with Trimora"},
    {IDS_ENABLE_TIP, u"Enable optimization of attachments for this message"},
    {IDS_DISABLE_TIP, u"Disable optimization of attachments for this message"},
    {IDS_SUMMARY_HEAD, u"Currently set to optimize:"},
    {IDS_TYPE_POWERPOINT, u"Powerpoint presentations"},
    {IDS_TYPE_WORD, u"Word documents"},
    {IDS_TYPE_EXCEL, u"Excel spreadsheets"},
    {IDS_TYPE_JPEG, u"JPEG files"},
    {IDS_NO_TYPES, u"No file types have been selected for optimization. Click here to select file types."},
    {IDS_TYPE_ZIP, u" (also inside zip archives)"},
    {IDS_TYPE_PDF, u"PDF files"},
    {IDS_ENABLED, u"Trimora Enabled"},
    {IDS_HELP, u"Help"},
    {IDS_DISABLED, u"Trimora Disabled"},
    {IDS_OPTIONS, u"Trimora options"},
    {IDS_OPTIMIZE_WITH, u"Optimize with Trimora"},
    {IDS_VIEW_DETAILS, u"View Trimora Details"},
    {IDS_PRODUCER_DESKTOP, u"Trimora Desktop"},
    {IDS_PRODUCER_SERVER, u"Trimora Server"},
    {IDS_PRODUCER_UNKNOWN, u"Unidentified application"},
    {IDS_PRE_V7, u"(pre-V7)"},
    {IDS_TYPE_PNG, u"PNG files"},
    {IDS_TYPE_TIFF, u"TIFF files"},
    {IDS_ZIP_FAILED_RESTORED,
     u"Trimora encountered a problem when trying to zip your attachments.  Your email and its attachments have been "
     u"returned to their original state and the email has not been sent.\n\nWe apologize for the inconvenience. "
     u"Please report this \"Zip/Outlook\" problem to support@alderwyn.example."},
    {IDS_REDUCTION_RANGE, u"The minimum reduction must be between 0 and 99."},
    {IDS_REDUCTION_NUMBER, u"The minimum reduction must be a number."},
    {IDS_IGNORE_BELOW_NUMBER, u"The value for \"ignore emails below\" must be a number."},
    {IDS_PRODUCT_NAME, u"Trimora"},
}};

} // namespace

std::u16string loadOutlookString(int id) {
    for (const auto& [key, text] : kEnglish)
        if (key == id)
            return std::u16string(text);
    return {};
}
