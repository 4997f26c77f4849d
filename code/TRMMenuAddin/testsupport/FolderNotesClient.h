// A Notes client for the tests: a database is a folder, a note one subfolder of it holding its
// attachments' files under internal names, in the note's order. It records what the add-in asks
// of the client (hook registrations, menu states, message boxes) and can be told to fail.
#pragma once

#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "TRMMenuAddin/host/NotesHost.h"

class FolderNote;

class FolderNotesClient : public INotesClient {
public:
    explicit FolderNotesClient(std::filesystem::path database);

    // A note with a universal id and attachments (name, bytes), reached by its handle.
    std::shared_ptr<FolderNote> addNote(NoteHandle handle, const std::u16string& universalId,
                                        const std::vector<std::pair<std::u16string, std::string>>& attachments);

    // INotesClient
    NotesStatus registerHook(std::uint16_t event, std::uint16_t notification, std::uint16_t recursionId,
                             std::function<std::uint32_t(const MailSendEvent&)> hook, std::uint32_t& handle) override;
    void deregisterHook(std::uint32_t handle) override;
    std::string toNotesText(std::u16string_view text) override;
    bool isMenu(MenuHandle menu) override { return menus.count(menu) != 0; }
    void enableMenuItem(MenuHandle menu, std::uint16_t commandId) override { menus[menu].enabled[commandId] = true; }
    void checkMenuItem(MenuHandle menu, std::uint16_t commandId, bool checked) override {
        menus[menu].checked[commandId] = checked;
    }
    void showWarning(const std::u16string& text, const std::u16string& caption) override {
        warnings.emplace_back(text, caption);
    }
    std::unique_ptr<INotesSession> newSession() override;

    // Sends the note through the registered hook as the client does; whether it was changed.
    bool send(NoteHandle note);

    struct Menu {
        std::map<std::uint16_t, bool> enabled;
        std::map<std::uint16_t, bool> checked;
    };
    std::map<MenuHandle, Menu> menus;
    std::vector<std::pair<std::u16string, std::u16string>> warnings;
    std::function<std::uint32_t(const MailSendEvent&)> hook;
    NotesStatus registrationStatus = 0;
    std::uint16_t hookEvent = 0;
    int sessionsOpen = 0;
    std::string textSuffix;  // appended to every translated text (a longer language)

    const std::filesystem::path database;
    std::map<NoteHandle, std::shared_ptr<FolderNote>> notes;
};

class FolderNote : public INote, public std::enable_shared_from_this<FolderNote> {
public:
    FolderNote(std::filesystem::path folder, NoteHandle handle, std::u16string universalId);

    std::u16string universalId() override { return id_; }
    std::vector<std::shared_ptr<INotesAttachment>> attachments() override;
    void deleteAttachment(const std::shared_ptr<INotesAttachment>& attachment) override;
    std::shared_ptr<INotesAttachment> createAttachment(const std::u16string& path, const std::u16string& name) override;
    NoteHandle noteHandle() override { return handle_; }

    void add(const std::u16string& name, const std::string& bytes);
    // The attachments' names and bytes, in order.
    std::vector<std::pair<std::u16string, std::string>> contents() const;

    int failCreateAfter = -1;   // the creation after this many succeeds fails
    bool failDetach = false;

private:
    std::filesystem::path folder_;
    NoteHandle handle_;
    std::u16string id_;
    int stored_ = 0;
    std::vector<std::shared_ptr<INotesAttachment>> attachments_;
};
