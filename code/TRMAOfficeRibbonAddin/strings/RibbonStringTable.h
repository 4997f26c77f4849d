// The ribbon add-in's texts by id, in the user's language (lang/<code>.txt; this add-in also carries
// Polish). It is a deliverable of its own and carries its own table; an id without a text gives the
// empty text.
#pragma once

#include <string>

#include "i18n/ModuleStrings.h"

enum RibbonStringId : int {
    IDS_PROJNAME = 100,          // the module's name
    IDS_SAVE_FIRST = 101,        // the document was never saved
    IDS_SAVE_NOW = 102,          // the document has unsaved changes
    IDS_SAVE_FAILED = 103,
    IDS_LAUNCH_FAILED = 104,
    IDS_CAPTION = 105,           // the caption of every message box
    IDS_DEFAULT_SCREENTIP = 106,
    IDS_CLOSE_CONFIRM = 107,
    IDS_DEFAULT_LABEL = 108,
    IDS_DEFAULT_SUPERTIP = 109,
};

// The add-in's table (generated from lang/).
i18n::ModuleStrings& ribbonStrings();
std::u16string loadRibbonString(int id);
