// The results row of a file entry, of the class its status calls for: optimised (1) a success
// row; failed, not reduced or cancelled (2 to 4) a row with the reason; any other status an
// error row. Its cells are built, with the entry's own picture.
#pragma once

#include <memory>

#include "lists/records/CTRMOptFileRecordBase.h"
#include "services/WindowHandle.h"

// owner: the window over which an error row's report opens (the results dialog).
std::unique_ptr<CTRMOptFileRecordBase> makeOptFileRecord(std::shared_ptr<FileToOptimize> entry, WindowHandle owner);
