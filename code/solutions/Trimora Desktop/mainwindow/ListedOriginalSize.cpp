/*
 * Adds up the original sizes in a 64-bit total, skipping an index without an entry; an empty list
 * gives 0.
 */
#include "mainwindow/ListedOriginalSize.h"

#include "workflow/run/ITRMWorkflow.h"

std::uint64_t listedOriginalSize(const ITRMWorkflow& workflow) {
    std::uint64_t total = 0;
    const int count = workflow.fileCount();
    for (int i = 0; i < count; ++i)
        if (const auto entry = workflow.getFile(i))
            total += entry->originalSize;
    return total;
}
