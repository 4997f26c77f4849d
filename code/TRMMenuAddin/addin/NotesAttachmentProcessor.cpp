/*
 * Carries one note's attachments through detaching, optimising and replacing, with the record list
 * as the thread between the steps: detaching fills in path and original size, optimising fills in
 * the new size, and replacing reads both sizes to decide whether the note is touched at all. The
 * note must be open before processAttachments runs. Failures leave as one of two exception types,
 * which tell whether the replacing stage had been reached.
 */
#include "TRMMenuAddin/addin/NotesAttachmentProcessor.h"

#include "TRMMenuAddin/addin/NotesSettings.h"
#include "TRMMenuAddin/addin/TRMAddinExceptions.h"
#include "engine/detect/DetectFileType.h"
#include "engine/errors/ErrorDetail.h"
#include "launcher/DesktopProcess.h"
#include "launcher/InstalledExePath.h"
#include "launcher/ListFile.h"
#include "platform/os/Files.h"

namespace {

[[noreturn]] void notOptimized() { throw TRMAddinNotOptimizedException(new StringErrorDetail(u"")); }
[[noreturn]] void mismatch() { throw TRMAddinMismatchException(new StringErrorDetail(u"")); }

// Answers -1 for a file that cannot be read, which keeps it apart from an empty file of size 0.
std::int64_t measure(const std::u16string& path) {
    os::FileInfo info;
    return os::fileInfo(path, info) == os::ERROR_SUCCESS_ ? info.size : -1;
}

} // namespace

NotesAttachmentProcessor::NotesAttachmentProcessor(INotesClient& client, ShouldOptimizeFileImpl::PDFTagCheck pdfIsTagged)
    : client_(client), pdfIsTagged_(std::move(pdfIsTagged)) {}

NotesAttachmentProcessor::~NotesAttachmentProcessor() { close(); }

bool NotesAttachmentProcessor::open(NoteHandle note) {
    try {
        session_ = client_.newSession();
        session_->initialize();
        // Set only once initialize has returned, so close never ends a session that did not start.
        sessionUp_ = true;
        std::u16string path;
        if (session_->databasePathOf(note, path) != 0)
            return false;
        database_ = session_->getDatabase(path);
        database_->open();
        note_ = database_->getNote(note);
        opened_ = note_ != nullptr;
    } catch (const NotesError& e) {
        // newSession itself may have thrown, and then there is no session to ask for the text.
        errorText_ = session_ ? session_->errorText(e.status()) : u"";
    } catch (...) {
    }
    return opened_;
}

// Closes the database before ending the session it came from, and only then lets go of the
// objects, note first. Each step has its own try, so a database that fails to close does not keep
// the session from ending. The destructor calls this too, and an exception leaving a destructor
// would end the program.
void NotesAttachmentProcessor::close() {
    try {
        if (database_ && database_->isOpen())
            database_->close();
    } catch (...) {
    }
    try {
        if (sessionUp_)
            session_->term();
    } catch (...) {
    }
    sessionUp_ = false;
    errorText_.clear();
    records_.clear();
    note_.reset();
    database_.reset();
    session_.reset();
}

std::u16string NotesAttachmentProcessor::universalId() const {
    try {
        return note_ ? note_->universalId() : u"";
    } catch (...) {
        return {};
    }
}

// An exception of the add-in's own family is passed on unchanged, because the hook picks its
// message from it; anything else becomes a mismatch. The temporary files are deleted on each of
// the three ways out.
void NotesAttachmentProcessor::processAttachments() {
    try {
        detachAttachments();
        optimizeCandidates();
        reattachSmaller();
    } catch (const TRMAddinException&) {
        deleteTempFiles();
        throw;
    } catch (...) {
        deleteTempFiles();
        mismatch();
    }
    deleteTempFiles();
}

void NotesAttachmentProcessor::createFolder() {
    if (folder_.create(u"trmnotes") != os::ERROR_SUCCESS_)
        notOptimized();
}

void NotesAttachmentProcessor::detachAttachments() {
    records_.clear();
    try {
        const auto attachments = note_->attachments();
        if (attachments.empty())
            return;
        createFolder();
        for (std::size_t i = 0; i < attachments.size(); ++i) {
            AttachmentRecord record;
            record.attachment = attachments[i];
            record.name = attachments[i]->name();
            if (folder_.pathFor(i, record.name, record.tempPath) != os::ERROR_SUCCESS_)
                notOptimized();
            records_.push_back(record);
            attachments[i]->detach(record.tempPath);
            // Measured now, because the optimiser overwrites this same file and the original size
            // could not be read afterwards.
            records_.back().originalSize = measure(record.tempPath);
        }
    } catch (const TRMAddinException&) {
        throw;
    } catch (...) {
        notOptimized();
    }
}

void NotesAttachmentProcessor::optimizeCandidates() {
    try {
        std::vector<std::u16string> candidates;
        if (!records_.empty()) {
            const auto settings = readNotesSettings(loadAttachmentProfiles());
            ShouldOptimizeFileImpl skip(pdfIsTagged_);
            for (const auto& record : records_) {
                const auto type = static_cast<DetectFileType::Type>(DetectFileType(record.tempPath).getFileType());
                if (type != DetectFileType::Unknown &&
                    skip.shouldOptimize(type, record.tempPath, record.originalSize, *settings, nullptr, nullptr) ==
                        IShouldOptimizeFile::Optimize)
                    candidates.push_back(record.tempPath);
            }
        }
        // With no candidates the desktop program is not started, newSize stays 0 in each record,
        // and reattachSmaller leaves the note alone.
        if (candidates.empty())
            return;
        if (!runOptimizer(candidates))
            notOptimized();
        for (auto& record : records_) {
            const std::int64_t size = measure(record.tempPath);
            // Only a real gain is recorded: 500000 bytes shrunk to 320000 sets newSize to 320000,
            // while a result of 520000 leaves it 0. An unreadable original, size -1, can never
            // pass the test.
            if (size >= 0 && size < record.originalSize)
                record.newSize = size;
        }
    } catch (const TRMAddinException&) {
        throw;
    } catch (...) {
        notOptimized();
    }
}

void NotesAttachmentProcessor::reattachSmaller() {
    bool smaller = false;
    // One smaller file is enough to replace the whole set: of three attachments with one reduced,
    // all three are added anew and all three old ones deleted. A result of 0 bytes does not count
    // as smaller.
    for (const auto& record : records_)
        smaller = smaller || (record.newSize > 0 && record.newSize < record.originalSize);
    if (!smaller)
        return;
    std::vector<std::shared_ptr<INotesAttachment>> added;
    try {
        for (const auto& record : records_)
            added.push_back(note_->createAttachment(record.tempPath, record.name));
    } catch (...) {
        // Nothing old was deleted yet: take the new ones out again and leave the mail as it was.
        for (const auto& attachment : added)
            try {
                if (attachment)
                    note_->deleteAttachment(attachment);
            } catch (...) {
            }
        mismatch();
    }
    // Set before the deletions, because the note already holds the new attachments even if
    // deleting an old one fails.
    modified_ = true;
    try {
        for (auto record = records_.rbegin(); record != records_.rend(); ++record)
            note_->deleteAttachment(record->attachment);
    } catch (...) {
        mismatch();
    }
}

// The records go together with the folder, as their paths would point at deleted files.
void NotesAttachmentProcessor::deleteTempFiles() {
    records_.clear();
    folder_.remove();
}

// The paths reach the program through a list file, not on the command line. True means only that
// the program was started and has ended; the caller judges the result by measuring the files
// again.
bool NotesAttachmentProcessor::runOptimizer(const std::vector<std::u16string>& candidates) {
    const std::u16string program = readInstalledExePath();
    std::u16string list;
    if (createListFile(candidates, list) != os::ERROR_SUCCESS_)
        return false;
    DesktopProcess process;
    if (!process.start(program, {u"/notes", list})) {
        // Never started: nobody else will delete the list.
        os::deleteFile(list);
        return false;
    }
    // The program works on the files in place, so they must not be measured or attached before it
    // ends.
    process.wait();
    return true;
}
