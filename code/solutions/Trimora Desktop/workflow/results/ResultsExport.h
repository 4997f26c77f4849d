// "Export" of the results dialog: the selected results as a CSV table (UTF-8 with a byte-order
// mark, CR LF lines): original path, optimised path, both sizes in bytes, status word and, for
// failures, the message. A text cell that a spreadsheet would take for a formula gets a leading
// apostrophe. User-interface thread.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "services/WindowHandle.h"
#include "workflow/filelist/FileToOptimize.h"

using ResultEntries = std::vector<std::shared_ptr<FileToOptimize>>;

// Asks for the file (a save dialog owned by owner, starting in folder), writes it through a
// temporary sibling and shows "Export failed: %1" when it cannot be written; nothing is written
// after Cancel.
void exportResults(const ResultEntries& selected, WindowHandle owner, const std::u16string& folder);

// The table, header row first, in selection order.
void writeResultsCsv(const ResultEntries& selected, std::ostream& out);

// The status word of the export ("Success", "Failed", ...); empty for 0, 5 and unknown statuses.
std::u16string resultStatusWord(int status);
