// The Outlook add-in's texts by id. It is a deliverable of its own and carries its own table;
// English only, and an id without a text gives the empty text.
#pragma once

#include <string>

enum OutlookStringId : int {
    IDS_ZIP_FAILED = 102,
    IDS_SETTINGS_MENU = 104,
    IDS_OPTIMIZE_ATTACHMENTS = 105,
    IDS_SETTINGS = 106,
    IDS_MANAGE_TIP = 107,
    IDS_HELP_TIP = 108,
    IDS_ENABLE_TIP = 109,
    IDS_DISABLE_TIP = 110,
    IDS_SUMMARY_HEAD = 111,
    IDS_TYPE_POWERPOINT = 112,
    IDS_TYPE_WORD = 113,
    IDS_TYPE_EXCEL = 114,
    IDS_TYPE_JPEG = 115,
    IDS_NO_TYPES = 116,
    IDS_TYPE_ZIP = 117,
    IDS_TYPE_PDF = 118,
    IDS_ENABLED = 120,
    IDS_HELP = 121,
    IDS_DISABLED = 122,
    IDS_OPTIONS = 123,
    IDS_OPTIMIZE_WITH = 124,
    IDS_VIEW_DETAILS = 125,
    IDS_PRODUCER_DESKTOP = 129,
    IDS_PRODUCER_SERVER = 130,
    IDS_PRODUCER_UNKNOWN = 131,
    IDS_PRE_V7 = 132,
    IDS_TYPE_PNG = 133,
    IDS_TYPE_TIFF = 134,
    IDS_ZIP_FAILED_RESTORED = 135,  // the zip failure after the mail was put back as it was
    IDS_REDUCTION_RANGE = 3036,
    IDS_REDUCTION_NUMBER = 3037,
    IDS_IGNORE_BELOW_NUMBER = 3038,
    IDS_PRODUCT_NAME = 57344,
};

std::u16string loadOutlookString(int id);
