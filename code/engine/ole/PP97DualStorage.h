// The PowerPoint 97 part ("PP97_DUALSTORAGE") of a PowerPoint 95/97 dual-format file, copied into
// a compound file of its own so that it can be optimised like any presentation.
#pragma once

#include <string>

#include "engine/ole/OLEStorage.h"
#include "engine/streams/TempFile.h"

class PP97DualStorage {
public:
    // Opening failures of OLEStorage::open leave the constructor.
    explicit PP97DualStorage(const std::u16string& path);
    virtual ~PP97DualStorage();

    bool hasDualStorage() const { return hasDualStorage_; }
    // The extracted file, written completely before it is returned; the same file on later calls.
    // Throws Exception with HRESULTErrorDetail when the part cannot be copied or written.
    TempFilePtr extractToTempFile();

private:
    bool hasDualStorage_ = false;
    OLEStorage storage_;
    TempFilePtr extracted_;
};
