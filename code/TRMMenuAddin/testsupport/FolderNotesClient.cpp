/*
 * Plays the Notes client for tests, with a folder as its database and a subfolder for each note.
 * addNote() fills a note, registerHook() keeps the add-in's procedure, and send() calls that
 * procedure as the client would for a mail being sent. The procedure then works through a session
 * and a database that both refer back to the one client, so its changes land in the same notes the
 * test holds. Public fields let a test provoke failures and count what happened.
 */
#include "FolderNotesClient.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace fs = std::filesystem;

namespace {

constexpr NotesStatus kNoteNotFound = 0x0222;

// Holds the note's failDetach by reference, so a test can switch the failure on after the
// attachment was added. The note therefore has to outlive its attachments' use.
class FolderAttachment : public INotesAttachment {
public:
    FolderAttachment(std::u16string name, fs::path file, bool& failDetach)
        : name_(std::move(name)), file_(std::move(file)), failDetach_(failDetach) {}
    std::u16string name() override { return name_; }
    void detach(const std::u16string& path) override {
        if (failDetach_)
            throw NotesError(0x0103);
        fs::copy_file(file_, os::nativePath(path), fs::copy_options::overwrite_existing);
    }
    const fs::path& file() const { return file_; }

private:
    std::u16string name_;
    fs::path file_;
    bool& failDetach_;
};

class FolderDatabase : public INotesDatabase {
public:
    explicit FolderDatabase(FolderNotesClient& client) : client_(client) {}
    void open() override { open_ = true; }
    bool isOpen() override { return open_; }
    void close() override { open_ = false; }
    std::shared_ptr<INote> getNote(NoteHandle handle) override {
        const auto note = client_.notes.find(handle);
        if (note == client_.notes.end())
            throw NotesError(kNoteNotFound);
        return note->second;
    }

private:
    FolderNotesClient& client_;
    bool open_ = false;
};

class FolderSession : public INotesSession {
public:
    explicit FolderSession(FolderNotesClient& client) : client_(client) {}
    void initialize() override { ++client_.sessionsOpen; }
    void term() override { --client_.sessionsOpen; }
    // Gives the same path for any handle, known or not; an unknown note fails later, in getNote.
    NotesStatus databasePathOf(NoteHandle, std::u16string& path) override {
        path = os::fromNativePath(client_.database.string());
        return 0;
    }
    std::shared_ptr<INotesDatabase> getDatabase(const std::u16string&) override {
        return std::make_shared<FolderDatabase>(client_);
    }
    std::u16string errorText(NotesStatus status) override {
        return status == kNoteNotFound ? u"Note item not found" : u"Notes error";
    }

private:
    FolderNotesClient& client_;
};

} // namespace

FolderNotesClient::FolderNotesClient(fs::path folder) : database(std::move(folder)) { fs::create_directories(database); }

std::shared_ptr<FolderNote> FolderNotesClient::addNote(NoteHandle handle, const std::u16string& universalId,
                                                       const std::vector<std::pair<std::u16string, std::string>>& attachments) {
    auto note = std::make_shared<FolderNote>(database / std::to_string(handle), handle, universalId);
    // Calls add() directly, so filling a note does not use up failCreateAfter.
    for (const auto& [name, bytes] : attachments)
        note->add(name, bytes);
    // A second note with the same handle takes the place of the first in the map.
    notes[handle] = note;
    return note;
}

NotesStatus FolderNotesClient::registerHook(std::uint16_t event, std::uint16_t, std::uint16_t,
                                            std::function<std::uint32_t(const MailSendEvent&)> procedure,
                                            std::uint32_t& handle) {
    // A refusal leaves the hook and the caller's handle untouched.
    if (registrationStatus != 0)
        return registrationStatus;
    hookEvent = event;
    hook = std::move(procedure);
    handle = 42;
    return 0;
}

void FolderNotesClient::deregisterHook(std::uint32_t handle) {
    // Another handle than the one given out by registerHook leaves the hook in place.
    if (handle == 42)
        hook = nullptr;
}

std::string FolderNotesClient::toNotesText(std::u16string_view text) {
    // Text that cannot be converted becomes empty, and the suffix is added even then.
    return os::utf16ToUtf8(text).value_or("") + textSuffix;
}

std::unique_ptr<INotesSession> FolderNotesClient::newSession() { return std::make_unique<FolderSession>(*this); }

// Returns what the hook wrote through noteChanged, not the hook's own answer. Status stays 0 and
// proceed is 1, as the hook needs in order to act; with no hook registered the result is false.
bool FolderNotesClient::send(NoteHandle note) {
    bool changed = false;
    MailSendEvent event;
    event.eventId = kMailSendEvent;
    event.note = note;
    event.noteChanged = &changed;
    event.proceed = 1;
    if (hook)
        hook(event);
    return changed;
}

FolderNote::FolderNote(fs::path folder, NoteHandle handle, std::u16string universalId)
    : folder_(std::move(folder)), handle_(handle), id_(std::move(universalId)) {
    fs::create_directories(folder_);
}

void FolderNote::add(const std::u16string& name, const std::string& bytes) {
    // The counter only goes up, so two attachments of one name get separate files, such as $FILE1
    // and $FILE2, and a number is not used again after a deletion.
    const fs::path file = folder_ / ("$FILE" + std::to_string(++stored_));
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // anything reads it.
    std::ofstream(file, std::ios::binary) << bytes;
    attachments_.push_back(std::make_shared<FolderAttachment>(name, file, failDetach));
}

std::vector<std::shared_ptr<INotesAttachment>> FolderNote::attachments() { return attachments_; }

void FolderNote::deleteAttachment(const std::shared_ptr<INotesAttachment>& attachment) {
    // Compares the objects and not their names, since a note may hold several attachments of one
    // name.
    const auto at = std::find(attachments_.begin(), attachments_.end(), attachment);
    if (at == attachments_.end())
        throw NotesError(0x0222);
    // The file goes first, because its path is held by the entry that the next line removes.
    fs::remove(static_cast<FolderAttachment&>(**at).file());
    attachments_.erase(at);
}

std::shared_ptr<INotesAttachment> FolderNote::createAttachment(const std::u16string& path, const std::u16string& name) {
    // At 0 the call fails, a positive value is the number of calls that still succeed, and a
    // negative one never fails. With 1 the first call lowers it to 0 and the second throws.
    if (failCreateAfter == 0)
        throw NotesError(0x0104);
    if (failCreateAfter > 0)
        --failCreateAfter;
    std::ifstream in(os::nativePath(path), std::ios::binary);
    if (!in)
        throw NotesError(0x0103);
    // The bytes are copied into the note's folder, so the caller may delete the file at path
    // afterwards.
    add(name, std::string(std::istreambuf_iterator<char>(in), {}));
    return attachments_.back();
}

std::vector<std::pair<std::u16string, std::string>> FolderNote::contents() const {
    std::vector<std::pair<std::u16string, std::string>> result;
    for (const auto& attachment : attachments_) {
        // Reads the stored files anew at each call, so a test sees what is really on disk, in the
        // note's order.
        std::ifstream in(static_cast<FolderAttachment&>(*attachment).file(), std::ios::binary);
        result.emplace_back(attachment->name(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return result;
}
