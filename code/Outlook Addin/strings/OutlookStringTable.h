// The Outlook add-in's texts by id, in the user's language (lang/<code>.txt). It is a deliverable of
// its own and carries its own table; an id without a text gives the empty text.
#pragma once

#include <string>

#include "i18n/ModuleStrings.h"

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
    // The attachment settings page.
    IDS_PAGE_TITLE = 200,
    IDS_PAGE_PROFILE = 201,
    IDS_PAGE_RULES = 202,
    IDS_PAGE_IGNORE_BELOW = 203,
    IDS_PAGE_KB = 204,
    IDS_PAGE_FILE_TYPES = 205,
    IDS_PAGE_PDF = 206,
    IDS_PAGE_POWERPOINT = 207,
    IDS_PAGE_WORD = 208,
    IDS_PAGE_EXCEL = 209,
    IDS_PAGE_JPEG = 210,
    IDS_PAGE_PNG = 211,
    IDS_PAGE_TIFF = 212,
    IDS_PAGE_INSIDE_ZIP = 213,
    IDS_PAGE_ASK_FLATTEN = 214,
    IDS_PAGE_ZIP_SETTINGS = 215,
    IDS_PAGE_ENABLE_ZIP = 216,
    IDS_PAGE_MIN_REDUCTION = 217,
    IDS_PAGE_PERCENT = 218,
    IDS_PAGE_ASK_ZIP = 219,
    IDS_PAGE_CUSTOM_EXTENSION = 220,
    IDS_PAGE_HELP_LINK = 221,
    IDS_OK = 222,
    IDS_CANCEL = 223,
    // The details of a tagged mail.
    IDS_DETAILS_TITLE = 230,
    IDS_DETAILS_FROM = 231,
    IDS_DETAILS_TO = 232,
    IDS_DETAILS_SUBJECT = 233,
    IDS_DETAILS_DATE = 234,
    IDS_DETAILS_OPTIMIZED_BY = 235,
    IDS_DETAILS_LAST_OPTIMIZED = 236,
    IDS_CLOSE = 237,
    IDS_INVALID_DATE_TIME = 238,
    IDS_REDUCTION_RANGE = 3036,
    IDS_REDUCTION_NUMBER = 3037,
    IDS_IGNORE_BELOW_NUMBER = 3038,
    IDS_PRODUCT_NAME = 57344,
};

// The add-in's table (generated from lang/).
i18n::ModuleStrings& outlookStrings();
std::u16string loadOutlookString(int id);
