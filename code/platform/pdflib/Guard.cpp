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

// qpdf's what() starts with the file name; the object and the offset are kept.
std::string textWithoutFile(const QPDFExc& e) {
    std::string where = e.getObject();
    if (e.getFilePosition() > 0)
        where += (where.empty() ? "" : ", ") + std::string("offset ") + std::to_string(e.getFilePosition());
    return where.empty() ? e.getMessageDetail() : where + ": " + e.getMessageDetail();
}

} // namespace

Error fileError(os::Win32Error error) {
    std::u16string text = os::systemMessage(error).value_or(u"file error");
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r'))
        text.pop_back();
    return Error(os::isDiskFull(error) ? kErrorDiskFull : kErrorFile,
                 std::string(text.begin(), text.end())); // the table's texts are ASCII
}

void rethrowAsError() {
    try {
        throw;
    } catch (const Error&) {
        throw;
    } catch (const QPDFExc& e) {
        throw Error(codeFor(e.getErrorCode()), textWithoutFile(e));
    } catch (const QPDFSystemError& e) {
        // Its description is the failed call with the file's name ("open /tmp/...").
        throw fileError(os::win32FromErrno(e.getErrno()));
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
