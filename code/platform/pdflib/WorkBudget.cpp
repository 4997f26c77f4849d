/*
 * Adds each cost to its running total before comparing it with the limit, so using exactly the
 * allowance passes and one unit more throws.
 */
#include "platform/pdflib/WorkBudget_p.h"

#include "platform/pdflib/Error.h"

namespace pdflib::detail {

namespace {

[[noreturn]] void spent() {
    throw Error(kErrorLimit, "the document's content takes more work than allowed");
}

} // namespace

void WorkBudget::place() {
    if (++placements_ > limits_.placements)
        spent();
}

void WorkBudget::readContent(std::uint64_t units) {
    content_ += units;
    if (content_ > limits_.contentBytes)
        spent();
}

} // namespace pdflib::detail
