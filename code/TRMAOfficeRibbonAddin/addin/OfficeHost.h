// What the add-in calls of the Office application that loads it (Word, Excel or PowerPoint): the
// application, its active document, its command bars and the ribbon, and the message boxes shown
// on the host's thread. No Office application exists on Linux; a host implements these over its
// own documents (the tests use testsupport/InMemoryOfficeHost.h). Every call happens on the host's
// user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/os/Win32Error.h"

// A window of the host, the owner of message boxes; 0 for none.
using HostWindow = std::uintptr_t;

enum class OfficeApplicationKind { PowerPoint, Word, Excel };

// The open presentation, document or workbook.
class IOfficeDocument {
public:
    virtual ~IOfficeDocument() = default;
    virtual os::HRESULT getFullName(std::u16string& fullName) = 0;  // a path, or a web address
    virtual os::HRESULT getPath(std::u16string& folder) = 0;        // empty when never saved
    virtual os::HRESULT getSaved(bool& saved) = 0;                  // no unsaved changes
    virtual os::HRESULT save() = 0;
    // Closes it the host's own way (its rule for changes that are still unsaved applies).
    virtual os::HRESULT close() = 0;
};

class ICommandBarControl {
public:
    virtual ~ICommandBarControl() = default;
    virtual os::HRESULT execute() = 0;
};

class ICommandBars {
public:
    virtual ~ICommandBars() = default;
    // The built-in control of that id; null when there is none.
    virtual std::shared_ptr<ICommandBarControl> findControl(int id) = 0;
    // Calls onUpdate whenever the command bars update (for example when the active workbook
    // changes); the cookie, 0 when the sink cannot be connected.
    virtual std::uint32_t advise(std::function<void()> onUpdate) = 0;
    virtual void unadvise(std::uint32_t cookie) = 0;
};

class IOfficeApplication {
public:
    virtual ~IOfficeApplication() = default;
    // Which of the three applications answers; nothing for any other host.
    virtual std::optional<OfficeApplicationKind> kind() = 0;
    // S_OK with null when no document is open.
    virtual os::HRESULT getActiveDocument(std::shared_ptr<IOfficeDocument>& document) = 0;
    virtual std::shared_ptr<ICommandBars> getCommandBars() = 0;  // null when it has none
    virtual HostWindow getWindow() = 0;                          // the application's main window
};

// The ribbon the host built from the add-in's XML.
class IRibbonUI {
public:
    virtual ~IRibbonUI() = default;
    // Makes the host ask the callbacks (GetEnabled, ...) again.
    virtual void invalidate() = 0;
};

// Message boxes, modal on the host's thread. Styles and answers have their Windows values.
class IHostMessageBoxes {
public:
    static constexpr unsigned MB_YESNOCANCEL = 0x3;
    static constexpr unsigned MB_YESNO = 0x4;
    static constexpr unsigned MB_ICONQUESTION = 0x20;
    static constexpr unsigned MB_ICONWARNING = 0x30;
    static constexpr unsigned MB_ICONINFORMATION = 0x40;
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;
    static constexpr int IDYES = 6;
    static constexpr int IDNO = 7;

    virtual ~IHostMessageBoxes() = default;
    virtual int show(HostWindow owner, const std::u16string& text, const std::u16string& caption, unsigned style) = 0;
    virtual HostWindow foregroundWindow() = 0;
};
