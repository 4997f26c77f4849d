// The one table from detected file type to what the system does with such a file: its optimiser,
// its tag writer and the fix its written package needs. The workflow, the measuring program and
// the entries of zip archives all go through it. A new format is one row (FormatTable.cpp) and
// its functions.
#pragma once

#include <string>

#include "workflow/optimizer/FormatJob.h"

// Writes the output; true when a result was produced, else the status (and message) are set.
using FormatOptimizer = bool (*)(FormatJob& job);
// Writes the tag into the output; false (or an exception) when it could not be written.
using TagWriter = bool (*)(FormatJob& job);
// Patches the written output in place; failures are exceptions.
using PackageFixer = void (*)(const std::u16string& path);

struct FormatRow {
    int detectedType;
    const char16_t* name;
    FormatOptimizer optimize;   // null: recognised, nothing is done with it
    TagWriter writeTag;         // null: the result needs no tag (pictures tag themselves, zips none)
    PackageFixer fixPackage;    // null: nothing to fix
};

// The row of the type; a row without optimiser for types that have none.
const FormatRow& formatFor(int detectedType);
