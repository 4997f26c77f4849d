// Inside the layer: what a Document holds.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "platform/pdflib/Document.h"
#include "platform/pdflib/WorkBudget_p.h"

namespace pdflib {

struct Document::Impl {
    std::shared_ptr<QPDF> qpdf;
    std::vector<std::string> log;
    // Image XObjects whose data was replaced (Image::replaceData).
    std::shared_ptr<std::set<QPDFObjGen>> replacedImages = std::make_shared<std::set<QPDFObjGen>>();
    detail::WorkBudget budget;

    // Moves qpdf's collected warnings into the log, keeping the first kMaxLogLines.
    void collectWarnings();
    QPDFObjectHandle info() const;
    const std::vector<QPDFObjectHandle>& pages() const { return qpdf->getAllPages(); }
};

} // namespace pdflib
