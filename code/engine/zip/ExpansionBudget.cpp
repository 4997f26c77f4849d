/*
 * Keeps count of the bytes an outer file and the containers nested in it may still expand to.
 * Budgets made by nested point to the same counter, so a charge through one lowers what the others
 * have left, while depth and place belong to each copy.
 */
#include "engine/zip/ExpansionBudget.h"

#include <algorithm>
#include <limits>

#include "platform/os/Text.h"

namespace {

// Rounded up, so that a refusal never reads "0 MB".
std::u16string megabytes(std::uint64_t bytes) {
    return os::utf8ToUtf16Lenient(std::to_string(bytes / (1 << 20) + (bytes % (1 << 20) != 0)));
}

} // namespace

// The size is capped before multiplying, so the product cannot wrap. A 5 MiB file would get 500
// MiB and is raised to the 1 GiB floor; 20 MiB gives 2000 MiB.
ExpansionBudget::ExpansionBudget(std::uint64_t outerFileSize)
    : remaining_(std::make_shared<std::uint64_t>(
          std::max(kFloor, std::min(outerFileSize, std::numeric_limits<std::uint64_t>::max() / kRatio) * kRatio))) {}

ExpansionBudget ExpansionBudget::nested(const std::u16string& containerName) const {
    ExpansionBudget inner(*this);
    inner.depth_ = depth_ + 1;
    inner.place_ = place_.empty() ? containerName : place_ + u"/" + containerName;
    // Depth 5 still passes, 6 throws.
    if (inner.depth_ > kMaxDepth)
        throw ZipNestingTooDeepException(
            limitAndName(u"more than " + os::utf8ToUtf16Lenient(std::to_string(kMaxDepth)) +
                              u" archives or packages inside one another",
                          inner.place_));
    return inner;
}

void ExpansionBudget::charge(std::uint64_t bytes, const std::u16string& containerPath) {
    // Compared before subtracting, as the unsigned counter would wrap below zero; a charge equal
    // to the remainder passes.
    if (bytes > *remaining_)
        throw ZipExpansionTooLargeException(limitAndName(u"its entries expand to " + megabytes(bytes) +
                                                             u" MB, more than the " + megabytes(*remaining_) +
                                                             u" MB left for the file",
                                                         containerName(containerPath)));
    *remaining_ -= bytes;
}
