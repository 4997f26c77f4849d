// The workbook part of an Excel package (xl/workbook.xml): the parts of its sheets, in the order
// of its sheet elements (worksheets, chartsheets and the other sheet kinds alike).
#pragma once

#include <string>
#include <vector>

#include "engine/ooxml/XMLPart.h"

class XLSXWorkbook : public XMLPart {
public:
    XLSXWorkbook(std::u16string partName, ZipCompression& zip);

    // Loads the part on first use. One name per sheet whose relationship id the workbook's
    // relationships part knows; an external target gives an empty name.
    void sheetParts(std::vector<std::u16string>& out);

private:
    std::vector<std::u16string> sheetIds_;
    std::vector<std::u16string> sheetNames_;
    bool read_ = false;
};
