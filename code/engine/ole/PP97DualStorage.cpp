/*
 * Opens the source on construction and, on the first extraction, copies the substorage's contents
 * into a temporary file that later calls return again.
 */
#include "engine/ole/PP97DualStorage.h"

#include "engine/errors/Exception.h"

namespace {
const std::u16string kDualStorage = u"PP97_DUALSTORAGE";
}

PP97DualStorage::PP97DualStorage(const std::u16string& path) {
    storage_.open(path);
    hasDualStorage_ = storage_.hasSubstorage(kDualStorage);
}

PP97DualStorage::~PP97DualStorage() = default;

TempFilePtr PP97DualStorage::extractToTempFile() {
    if (extracted_)
        return extracted_;
    auto file = std::make_shared<TempFile>();
    storage_.create(file->getPath());
    // A part that cannot be copied must not pass as an empty presentation.
    if (!storage_.copySubstorageContents(kDualStorage))
        throw Exception(new HRESULTErrorDetail(olestorage::STG_E_DOCFILECORRUPT, u"copying substorage [" + kDualStorage + u"]"));
    storage_.commit();
    // Set after the commit, so a copy or commit that throws leaves no incomplete file to be
    // returned by the next call.
    extracted_ = file;
    return extracted_;
}
