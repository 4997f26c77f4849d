// The driver of one PowerPoint 97-2003 presentation (.ppt, .pps, .pot): reads it at construction,
// optimises its pictures (flattening embedded objects when the settings ask), and writes a new
// compound file with the document stream rewritten, the "Pictures" stream rebuilt and everything
// else copied. Embedded presentations are handled by EmbeddedPPT through
// collectEmbeddedPresentations.
//
// Calling order: construct, isReadable / isEncrypted, addProgressWork, writeBackEmbeddedPresentations
// (collectEmbeddedPresentations and EmbeddedPPT::writeBack, last holder first), optimize, hasEmbeddedObjects /
// hasFlattenedObjects, save. The output file is complete when the presentation is destroyed.
// After a failure of optimize or save the presentation can only be destroyed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ole/CompoundFile.h"

class CurrentUser;
class Document;
class EmbeddedPPT;
class ISettings;
class Pictures;
namespace qvng {
class IProgress;
}

using EmbeddedPPTList = std::vector<std::unique_ptr<EmbeddedPPT>>;

class PowerPointPresentation : public CompoundFile {
public:
    // Embedded presentations nest at most this deep; deeper ones are left as they are.
    static constexpr int kMaxNesting = 8;

    // Opens the source and runs the version checks (OldVersionException, NewVersionException
    // unless allowNewVersion, MSOfficeSavedFileException when requireOfficeSaved), then reads
    // Current User, the document records, the drawing and the picture headers. A presentation
    // whose records are not a document is reported as encrypted. The storage exceptions, the
    // record and stream failures and PropertySizeException pass on.
    PowerPointPresentation(std::u16string sourcePath, std::u16string outputPath, bool requireOfficeSaved,
                           bool allowNewVersion, int nesting = 0);
    ~PowerPointPresentation() override;

    // The Current User header token is a known one.
    bool isReadable() const { return readable_; }
    bool isEncrypted() const { return encrypted_; }
    void addProgressWork(qvng::IProgress& progress);
    // Appends a holder for this presentation's embedded presentations to the list and fills it;
    // each readable one's own holder follows.
    void collectEmbeddedPresentations(const ISettings& settings, qvng::IProgress& progress, EmbeddedPPTList& list);
    // Collects the embedded presentations and writes them back, innermost first, as the workflow
    // does before optimize; their failures pass on.
    void writeBackEmbeddedPresentations(const ISettings& settings, qvng::IProgress& progress);
    // False when cancelled.
    bool optimize(const ISettings& settings, qvng::IProgress& progress);
    bool hasEmbeddedObjects() const;
    bool hasFlattenedObjects() const;
    void save();

    Document* document() { return document_.get(); }
    int nesting() const { return nesting_; }

private:
    void release();

    std::unique_ptr<CurrentUser> currentUser_;
    std::unique_ptr<Document> document_;
    std::unique_ptr<Pictures> pictures_;
    bool encrypted_ = false;
    bool readable_ = false;
    int nesting_ = 0;
};
