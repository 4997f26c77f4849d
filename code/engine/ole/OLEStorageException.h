// Failures of opening or creating a compound file that the drivers and the workflow tell apart.
#pragma once

#include "engine/errors/Exception.h"

TRM_DECLARE_EXCEPTION(OLEStorageException, Exception, u"OLE storage exception");
// The file is held open by another program (or another open in this one).
TRM_DECLARE_EXCEPTION(OLEStorageSharingException, OLEStorageException, u"OLE storage sharing violation");
TRM_DECLARE_EXCEPTION(OLEStorageNotStorageException, OLEStorageException, u"The file exists but is not a storage object");
