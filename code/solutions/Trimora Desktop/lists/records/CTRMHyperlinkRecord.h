// The base of every row of the program's lists: a row that may answer a click on a link in it.
#pragma once

#include "lists/ReportRecord.h"

class CTRMHyperlinkRecord : public ReportRecord {
public:
    // A link of the row was clicked (user-interface thread); nothing by default.
    virtual void onHyperlinkClick() {}
};
