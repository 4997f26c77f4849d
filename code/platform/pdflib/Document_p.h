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
    std::set<QPDFObjGen> damaged;  // objects qpdf warned it could not parse
    std::set<QPDFObjGen> readable; // resource dictionaries and forms found readable
    detail::WorkBudget budget;

    // Moves qpdf's collected warnings into the log, keeping the first kMaxLogLines, and notes the
    // objects they name.
    void collectWarnings();
    // An object the file holds that qpdf could not parse reads as null, and would be written as
    // null: what a page draws with it would be lost. Throws Error (kErrorDamaged) for such an
    // object among the page's dictionary, its content streams, the entries of its resources and
    // of the resources of the forms they hold, each form once.
    void requireReadablePage(QPDFObjectHandle page, int index);

    QPDFObjectHandle info() const;
    const std::vector<QPDFObjectHandle>& pages() const { return qpdf->getAllPages(); }

private:
    bool unreadable(QPDFObjectHandle object);
    void requireReadable(QPDFObjectHandle object, int pageIndex);
    void requireReadableResources(QPDFObjectHandle resources, int pageIndex);
};

} // namespace pdflib
