// One line of text after the file's picture: the name cell of the main window's rows.
#pragma once

#include "lists/items/CTRMReportRecordItemImageAndText.h"

class CTRMReportRecordSingleLineText : public CTRMReportRecordItemImageAndText {
public:
    using CTRMReportRecordItemImageAndText::CTRMReportRecordItemImageAndText;
};
