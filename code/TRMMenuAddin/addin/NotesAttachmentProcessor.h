// One mail's attachments for one hook call: detached into a private folder of this send (each in a
// subfolder of its own, so two attachments of one name never meet), the ones worth optimising
// handed to the desktop program, which optimises them in place, and, when one came back smaller,
// the note's attachments replaced by the files from that folder: every new attachment is added
// before an old one is deleted, so a failure part-way loses none. The folder and everything in it
// are removed before processAttachments returns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TRMMenuAddin/host/NotesHost.h"
#include "TRMMenuAddin/skip/ShouldOptimizeFileImpl.h"
#include "launcher/AttachmentFolder.h"

class NotesAttachmentProcessor {
public:
    struct AttachmentRecord {
        std::shared_ptr<INotesAttachment> attachment;  // the note's own
        std::u16string name;
        std::u16string tempPath;
        std::int64_t originalSize = -1;  // -1 when it could not be read
        std::int64_t newSize = 0;        // 0 until a smaller result is measured
    };

    NotesAttachmentProcessor(INotesClient& client, ShouldOptimizeFileImpl::PDFTagCheck pdfIsTagged);
    ~NotesAttachmentProcessor();
    NotesAttachmentProcessor(const NotesAttachmentProcessor&) = delete;
    NotesAttachmentProcessor& operator=(const NotesAttachmentProcessor&) = delete;

    // Finds the note in its database; false (with the client's text in errorText when it gave
    // one) when it cannot be opened.
    bool open(NoteHandle note);
    void close();

    // Detaches, optimises and replaces. Throws TRMAddinNotOptimizedException when nothing was
    // changed and TRMAddinMismatchException when replacing failed; the temporary files are gone
    // either way, and no attachment is lost.
    void processAttachments();

    bool isModified() const { return modified_; }
    const std::u16string& errorText() const { return errorText_; }
    std::u16string universalId() const;
    std::shared_ptr<INote> note() const { return note_; }

private:
    void createFolder();
    void detachAttachments();
    void optimizeCandidates();
    void reattachSmaller();
    void deleteTempFiles();
    bool runOptimizer(const std::vector<std::u16string>& candidates);

    INotesClient& client_;
    ShouldOptimizeFileImpl::PDFTagCheck pdfIsTagged_;
    std::unique_ptr<INotesSession> session_;
    bool sessionUp_ = false;
    std::shared_ptr<INotesDatabase> database_;
    std::shared_ptr<INote> note_;
    bool opened_ = false;
    bool modified_ = false;
    std::u16string errorText_;
    AttachmentFolder folder_;  // the private folder of this mail's attachments
    std::vector<AttachmentRecord> records_;
};
