#include "platform/pdflib/Guard_p.h"

#include <new>
#include <stdexcept>

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFSystemError.hh>

namespace pdflib::detail {

namespace {

int codeFor(qpdf_error_code_e code) {
    switch (code) {
    case qpdf_e_password:
        return kErrorPassword;
    case qpdf_e_system:
        return kErrorFile;
    case qpdf_e_unsupported:
        return kErrorUnsupported;
    case qpdf_e_damaged_pdf:
    case qpdf_e_pages:
    case qpdf_e_object:
    case qpdf_e_linearization:
        return kErrorDamaged;
    default:
        return kErrorGeneral;
    }
}

} // namespace

void rethrowAsError() {
    try {
        throw;
    } catch (const Error&) {
        throw;
    } catch (const QPDFExc& e) {
        throw Error(codeFor(e.getErrorCode()), e.what());
    } catch (const QPDFSystemError& e) {
        throw Error(kErrorFile, e.what());
    } catch (const std::bad_alloc&) {
        throw Error(kErrorLimit, "out of memory");
    } catch (const std::length_error&) {
        throw Error(kErrorLimit, "object too large");
    } catch (const std::exception& e) {
        // qpdf reports most damage it meets while resolving objects as runtime or logic errors.
        throw Error(kErrorDamaged, e.what());
    } catch (...) {
        throw Error(kErrorGeneral, "unknown failure in the PDF library");
    }
}

} // namespace pdflib::detail
