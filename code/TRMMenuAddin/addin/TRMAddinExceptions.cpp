/*
 * Picks a failure's message id by testing its type with dynamic_cast; an unmatched one, such as
 * TRMAddinMismatchException, falls through to IDS_SOME_BROKEN.
 */
#include "TRMMenuAddin/addin/TRMAddinExceptions.h"

#include "TRMMenuAddin/addin/NotesStringTable.h"

int messageIdOf(const std::exception& e) {
    if (dynamic_cast<const TRMAddinNotOptimizedException*>(&e))
        return IDS_NONE_OPTIMIZED;
    if (dynamic_cast<const TRMAddinSomeOptimizedException*>(&e))
        return IDS_SOME_NOT_OPTIMIZED;
    if (dynamic_cast<const TRMQuotaException*>(&e))
        return IDS_QUOTA_EXCEEDED;
    return IDS_SOME_BROKEN;
}
