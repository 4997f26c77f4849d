// An Office application held in memory, driven by the tests: one active document (or none) whose
// answers can be chosen, command bars that record the Save As command and deliver updates, a
// ribbon that counts its invalidations, and message boxes that answer from a queue and record
// what they showed.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "TRMAOfficeRibbonAddin/addin/OfficeHost.h"

class InMemoryDocument : public IOfficeDocument {
public:
    std::u16string fullName;
    std::u16string folder;      // empty: never saved
    bool saved = true;
    os::HRESULT saveResult = os::S_OK;
    os::HRESULT closeResult = os::S_OK;
    int saves = 0;
    bool open = true;

    os::HRESULT getFullName(std::u16string& name) override;
    os::HRESULT getPath(std::u16string& path) override;
    os::HRESULT getSaved(bool& isSaved) override;
    os::HRESULT save() override;
    os::HRESULT close() override;
};

class InMemoryCommandBars : public ICommandBars {
public:
    int saveAsRuns = 0;
    bool hasSaveAs = true;

    std::shared_ptr<ICommandBarControl> findControl(int id) override;
    std::uint32_t advise(std::function<void()> onUpdate) override;
    void unadvise(std::uint32_t cookie) override;
    // What the host does when its command bars change.
    void update();
    std::size_t sinks() const { return sinks_.size(); }

private:
    std::map<std::uint32_t, std::function<void()>> sinks_;
    std::uint32_t next_ = 1;
};

class InMemoryOfficeApplication : public IOfficeApplication {
public:
    explicit InMemoryOfficeApplication(std::optional<OfficeApplicationKind> kind) : kind_(kind) {}

    std::shared_ptr<InMemoryDocument> active;  // the active document: null for none
    std::shared_ptr<InMemoryCommandBars> commandBars = std::make_shared<InMemoryCommandBars>();
    static constexpr HostWindow kWindow = 0x1234;

    std::optional<OfficeApplicationKind> kind() override { return kind_; }
    os::HRESULT getActiveDocument(std::shared_ptr<IOfficeDocument>& document) override;
    std::shared_ptr<ICommandBars> getCommandBars() override { return commandBars; }
    HostWindow getWindow() override { return kWindow; }

private:
    std::optional<OfficeApplicationKind> kind_;
};

class InMemoryRibbon : public IRibbonUI {
public:
    int invalidations = 0;
    void invalidate() override { ++invalidations; }
};

class RecordingMessageBoxes : public IHostMessageBoxes {
public:
    struct Shown {
        HostWindow owner;
        std::u16string text;
        std::u16string caption;
        unsigned style;
    };
    static constexpr HostWindow kForeground = 0x99;

    std::deque<int> answers;  // IDOK when empty
    std::vector<Shown> shown;

    int show(HostWindow owner, const std::u16string& text, const std::u16string& caption, unsigned style) override;
    HostWindow foregroundWindow() override { return kForeground; }
};
