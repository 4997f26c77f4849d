// The PDF optimiser's progress handle: owned by the caller, its first member reaches the run's
// progress sink (none: nothing is reported and nothing cancels).
#pragma once

namespace qvng {
class IProgress;
}

struct ProgressCallback {
    qvng::IProgress* progress = nullptr;
};
