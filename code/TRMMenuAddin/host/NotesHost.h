// What the add-in calls of the Notes client that loads it: the extension manager's mail-send
// event, text translation, the Actions menu, message boxes, and the notes, databases and
// attachments of a session. No Notes client exists on Linux; a host implements these (the tests
// use testsupport/FolderNotesClient.h, where a database is a folder). Every call happens on the
// client's user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using NoteHandle = std::uint32_t;
using MenuHandle = std::uintptr_t;
using NotesStatus = std::uint16_t;

// A failure the client reports with its status code.
class NotesError : public std::runtime_error {
public:
    explicit NotesError(NotesStatus status) : std::runtime_error("Notes error"), status_(status) {}
    NotesStatus status() const { return status_; }

private:
    NotesStatus status_;
};

// What the client hands the mail-send hook.
struct MailSendEvent {
    std::uint16_t eventId = 0;
    std::uint16_t notificationType = 0;
    std::uint16_t status = 0;      // not 0: the client reports a failure; nothing is done
    NoteHandle note = 0;
    bool* noteChanged = nullptr;   // set to true when the attachments were replaced
    std::uint32_t proceed = 0;     // must not be 0 for the hook to act
};

class INotesAttachment {
public:
    virtual ~INotesAttachment() = default;
    virtual std::u16string name() = 0;
    // Writes the attachment's file to path.
    virtual void detach(const std::u16string& path) = 0;
};

class INote {
public:
    virtual ~INote() = default;
    // Empty when the note has none.
    virtual std::u16string universalId() = 0;
    // The attachments in the note's order.
    virtual std::vector<std::shared_ptr<INotesAttachment>> attachments() = 0;
    virtual void deleteAttachment(const std::shared_ptr<INotesAttachment>& attachment) = 0;
    // Adds the file at path as an attachment of that name, after the others; the new attachment.
    virtual std::shared_ptr<INotesAttachment> createAttachment(const std::u16string& path, const std::u16string& name) = 0;
    virtual NoteHandle noteHandle() = 0;
};

class INotesDatabase {
public:
    virtual ~INotesDatabase() = default;
    virtual void open() = 0;
    virtual bool isOpen() = 0;
    virtual void close() = 0;
    virtual std::shared_ptr<INote> getNote(NoteHandle handle) = 0;
};

// A session of the client's class library. Failures throw NotesError.
class INotesSession {
public:
    virtual ~INotesSession() = default;
    virtual void initialize() = 0;
    virtual void term() = 0;
    // The path of the database that holds the note; a status other than 0 when it is unknown.
    virtual NotesStatus databasePathOf(NoteHandle note, std::u16string& path) = 0;
    // The database at path on this machine.
    virtual std::shared_ptr<INotesDatabase> getDatabase(const std::u16string& path) = 0;
    // The client's text for a status.
    virtual std::u16string errorText(NotesStatus status) = 0;
};

class INotesClient {
public:
    // The client's event of a mail being sent, and the answer the hook always gives it.
    static constexpr std::uint16_t kMailSendEvent = 83;
    static constexpr std::uint16_t kNotifyBefore = 1;
    static constexpr std::uint32_t kHookDone = 725;

    virtual ~INotesClient() = default;

    // Registers the hook for the event; 0 and the registration's handle on success.
    virtual NotesStatus registerHook(std::uint16_t event, std::uint16_t notification, std::uint16_t recursionId,
                                     std::function<std::uint32_t(const MailSendEvent&)> hook, std::uint32_t& handle) = 0;
    virtual void deregisterHook(std::uint32_t handle) = 0;

    // UTF-16 to the client's own text encoding (the bytes of its menu item names).
    virtual std::string toNotesText(std::u16string_view text) = 0;

    // The Actions menu the client shows.
    virtual bool isMenu(MenuHandle menu) = 0;
    virtual void enableMenuItem(MenuHandle menu, std::uint16_t commandId) = 0;
    virtual void checkMenuItem(MenuHandle menu, std::uint16_t commandId, bool checked) = 0;

    // A task-modal warning box without owner.
    virtual void showWarning(const std::u16string& text, const std::u16string& caption) = 0;

    virtual std::unique_ptr<INotesSession> newSession() = 0;
};
