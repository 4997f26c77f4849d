// What a file the user gave may expand to, shared by every zip archive and package nested in it:
// the bytes their entries decompress to in total (the larger of kFloor and kRatio times the outer
// file's size) and how deep containers may lie inside it (kMaxDepth). Each container charges what
// its directory states before it extracts anything: the zip layer stops an entry that yields more
// than its stated size, so the stated sizes bound the work. Copies share one allowance; one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/zip/ZipCompression.h"

TRM_DECLARE_EXCEPTION(ZipNestingTooDeepException, ZipException, u"Zip archives nested too deeply");
TRM_DECLARE_EXCEPTION(ZipExpansionTooLargeException, ZipException, u"Zip archive expands beyond the size limit");

class ExpansionBudget {
public:
    static constexpr std::uint64_t kFloor = std::uint64_t{1} << 30;
    static constexpr std::uint64_t kRatio = 100;
    static constexpr int kMaxDepth = 5;

    // The allowance of a file the user gave, of this size.
    explicit ExpansionBudget(std::uint64_t outerFileSize);

    // The allowance of the container stored under the name in this one: the same bytes, one level
    // deeper. Throws ZipNestingTooDeepException (naming the container) past kMaxDepth.
    ExpansionBudget nested(const std::u16string& containerName) const;
    // Takes the bytes the container states it expands to. Throws ZipExpansionTooLargeException
    // naming the container (its place in the outer file when nested, else the path given) when
    // they pass what is left; nothing is taken then.
    void charge(std::uint64_t bytes, const std::u16string& containerPath);

    // How a refusal names the container: its place in the outer file when nested, else the path.
    std::u16string containerName(const std::u16string& containerPath) const {
        return place_.empty() ? containerPath : place_;
    }
    int depth() const { return depth_; }
    std::uint64_t remaining() const { return *remaining_; }

private:
    std::shared_ptr<std::uint64_t> remaining_;
    int depth_ = 0;
    std::u16string place_; // entry names from the outer file down to this container, "/" between
};
