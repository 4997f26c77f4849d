/*
 * Ties the streams of one presentation together: the constructor reads them and finds the file
 * unreadable, encrypted or loaded, optimize works on the pictures, and save writes the result to a
 * new output. Document and pictures are filled in only for a loaded file, so isReadable and
 * isEncrypted have to be asked before the rest is used. If optimize or save throws, release drops
 * the parsed parts and neither can be called again.
 */
#include "engine/ppt/PowerPointPresentation.h"

#include "engine/ppt/CurrentUser.h"
#include "engine/ppt/Document.h"
#include "engine/ppt/EmbeddedPPT.h"
#include "engine/ppt/Pictures.h"
#include "engine/versioncheck/MSOfficeSavedFile.h"
#include "engine/versioncheck/NewVersion.h"
#include "engine/versioncheck/OldVersion.h"

PowerPointPresentation::PowerPointPresentation(std::u16string sourcePath, std::u16string outputPath,
                                               bool requireOfficeSaved, bool allowNewVersion, int nesting)
    : CompoundFile(std::move(sourcePath), std::move(outputPath)), nesting_(nesting) {
    // Each check runs in the constructor of a temporary, before the presentation's own streams are
    // read.
    OldVersion{storage()};
    if (!allowNewVersion)
        NewVersion{storage()};
    if (requireOfficeSaved)
        MSOfficeSavedFile{storage()};
    currentUser_ = std::make_unique<CurrentUser>(storage());
    document_ = std::make_unique<Document>(storage());
    pictures_ = std::make_unique<Pictures>(storage());
    const std::uint32_t token = currentUser_->headerToken();
    encrypted_ = token == CurrentUser::kEncryptedToken;
    // Encrypted files count as readable too, so isReadable alone does not mean that the document
    // was loaded.
    readable_ = token == CurrentUser::kPlainToken || encrypted_;
    if (!readable_ || encrypted_)
        return;
    // A document that load turns down is treated like one with the encrypted token, and its
    // pictures are not loaded.
    if (document_->load(currentUser_->offsetToCurrentEdit()))
        pictures_->load(*document_);
    else
        encrypted_ = true;
}

PowerPointPresentation::~PowerPointPresentation() = default;

void PowerPointPresentation::release() {
    pictures_.reset();
    document_.reset();
    currentUser_.reset();
}

void PowerPointPresentation::addProgressWork(qvng::IProgress& progress) {
    document_->addProgressWork(progress, *pictures_);
}

void PowerPointPresentation::collectEmbeddedPresentations(const ISettings& settings, qvng::IProgress& progress,
                                                          EmbeddedPPTList& list) {
    // The holder joins the list before it collects, so it stands ahead of the holders nested
    // inside it, and a backward walk reaches the innermost first.
    list.push_back(std::make_unique<EmbeddedPPT>(settings, progress));
    list.back()->collect(*this, list);
}

// Belongs before save, since writing back changes record lengths that the edit offset depends on.
void PowerPointPresentation::writeBackEmbeddedPresentations(const ISettings& settings, qvng::IProgress& progress) {
    EmbeddedPPTList holders;
    collectEmbeddedPresentations(settings, progress, holders);
    for (auto it = holders.rbegin(); it != holders.rend(); ++it)
        (*it)->writeBack();
}

bool PowerPointPresentation::optimize(const ISettings& settings, qvng::IProgress& progress) {
    try {
        return document_->optimizePictures(*pictures_, settings, progress);
    } catch (...) {
        release();
        throw;
    }
}

// The null test makes this answer false after release.
bool PowerPointPresentation::hasEmbeddedObjects() const { return document_ && document_->hasEmbeddedObjects(); }

bool PowerPointPresentation::hasFlattenedObjects() const { return document_ && document_->hasFlattenedObjects(); }

void PowerPointPresentation::save() {
    try {
        createOutput();
        if (pictures_->isOpen())
            document_->rebuildPictureStoreRecords();
        // Also without pictures: shapes of flattened objects lose their object reference.
        document_->writeBackShapes();
        // Asked after the last change to any record length.
        currentUser_->setOffsetToCurrentEdit(document_->newUserEditOffset());
        currentUser_->write(storage());
        // Writing the pictures sets the new offsets in the document's store entries, so the
        // document has to be written after them.
        if (pictures_->isOpen())
            pictures_->write(storage(), *document_);
        document_->write(storage());
        storage().copyRemaining(false, false, {});
    } catch (...) {
        release();
        throw;
    }
}
