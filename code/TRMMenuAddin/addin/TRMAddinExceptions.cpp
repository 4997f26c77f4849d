#include "TRMMenuAddin/addin/TRMAddinExceptions.h"

#include "TRMMenuAddin/addin/NotesStringTable.h"

int messageIdOf(const std::exception& e) {
    return dynamic_cast<const TRMAddinNotOptimizedException*>(&e) ? IDS_NONE_OPTIMIZED : IDS_SOME_BROKEN;
}
