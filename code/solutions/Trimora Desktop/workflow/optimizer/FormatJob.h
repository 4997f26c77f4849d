// What the optimiser of one format is given for one file: the input, the output file to write,
// the settings and the sinks. A format optimiser writes its result to the output path and
// answers true ("produced"), or sets the file's status (and message) and answers false.
#pragma once

#include <memory>
#include <string>

#include "engine/settings/IProgress.h"
#include "engine/skip/IFlattenEO.h"
#include "workflow/adapters/FormatSettings.h"
#include "workflow/callbacks/IDesktopLogging.h"
#include "workflow/callbacks/IOptimizeResult.h"
#include "workflow/callbacks/IReportOptimizationDone.h"

class DesktopOptimizer;
class IWordResaver;

struct FormatJob {
    DesktopOptimizer& optimizer; // entries of containers go back through it
    int detectedType;
    std::u16string input;
    std::u16string output;  // the optimiser's output file (exists, empty)
    std::u16string scratch; // a second temporary file for optimisers that need one
    qvng::IProgress& progress;
    IOptimizeResult& result;
    IReportOptimizationDone& done;
    const FormatSettings& settings;
    std::shared_ptr<const ITRMSettingsProfile> profile;
    const IFlattenEO& flatten;
    IDesktopLogging& logging;
    IWordResaver& wordResaver;
    bool allowNewVersion;
    bool nested; // an entry of a zip archive
};
