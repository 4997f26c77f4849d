#include "platform/pdflib/Page.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include "platform/pdflib/Guard_p.h"
#include "platform/pdflib/Object_p.h"

namespace pdflib {

Object Page::resources() const {
    return detail::guarded([&] {
        QPDFPageObjectHelper page(detail::unwrap(dictionary_));
        return detail::wrap(page.getAttribute("/Resources", false));
    });
}

double Page::userUnit() const {
    try {
        const Object unit = dictionary_.get("UserUnit");
        const double value = unit.numberValue();
        return unit.isNumber() && value > 0 ? value : 1.0;
    } catch (const Error&) {
        return 1.0; // a page whose entry cannot be read is measured in points
    }
}

} // namespace pdflib
