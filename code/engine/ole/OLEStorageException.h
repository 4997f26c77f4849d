// Failures of opening or creating a compound file that the drivers and the workflow tell apart.
#pragma once

#include "engine/errors/Exception.h"
#include "platform/olestorage/StorageTypes.h"

TRM_DECLARE_EXCEPTION(OLEStorageException, Exception, u"OLE storage exception");
// The file is held open by another program (or another open in this one).
TRM_DECLARE_EXCEPTION(OLEStorageSharingException, OLEStorageException, u"OLE storage sharing violation");
TRM_DECLARE_EXCEPTION(OLEStorageNotStorageException, OLEStorageException, u"The file exists but is not a storage object");
// The file is a compound file whose header, sector tables, directory or stream chains are
// damaged: it cannot be read whole.
TRM_DECLARE_EXCEPTION(OLEStorageDamagedException, OLEStorageException, u"The compound file is damaged");

// STG_E_INVALIDHEADER or STG_E_DOCFILECORRUPT: the results the storage layer gives damaged files.
bool isStorageDamage(olestorage::HRESULT result);
