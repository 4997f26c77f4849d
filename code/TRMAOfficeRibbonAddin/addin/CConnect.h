// The add-in object the Office application loads: it puts one button on the ribbon, and pressing
// it hands the active document to the desktop program. The document must exist on disk without
// unsaved changes; it is closed in the host (the desktop program reopens it when the user closes
// its results), a synchronised OneDrive or SharePoint address is mapped to the local file, and
// the desktop program is started with "/addin" and the path, never waited for. Every method runs
// on the host's thread and returns an HRESULT; nothing throws out of it.
#pragma once

#include <memory>
#include <string>

#include <QImage>

#include "TRMAOfficeRibbonAddin/addin/OfficeHost.h"
#include "TRMAOfficeRibbonAddin/settings/RibbonSettings.h"

class CConnect {
public:
    explicit CConnect(std::shared_ptr<IHostMessageBoxes> messageBoxes);
    ~CConnect();
    CConnect(const CConnect&) = delete;
    CConnect& operator=(const CConnect&) = delete;

    // The add-in's connection: E_UNEXPECTED for a host that is neither PowerPoint, Word nor
    // Excel. Reads the ribbon settings (once per load) and follows the command bars' updates.
    os::HRESULT OnConnection(std::shared_ptr<IOfficeApplication> application, int connectMode);
    os::HRESULT OnDisconnection(int removeMode);
    os::HRESULT OnAddInsUpdate() { return os::S_OK; }
    os::HRESULT OnStartupComplete() { return os::S_OK; }
    os::HRESULT OnBeginShutdown() { return os::S_OK; }

    // The ribbon XML, the same for every ribbon id; E_POINTER without an output.
    os::HRESULT GetCustomUI(const std::u16string& ribbonId, std::u16string* xml) const;

    // Ribbon callbacks.
    os::HRESULT ButtonClicked();
    // The button's 32 x 32 picture with its colours multiplied by alpha; a null image when it
    // cannot be made.
    QImage OptImage() const;
    // Disabled in Excel while no workbook is open; the host's result is passed on.
    os::HRESULT GetEnabled(bool* enabled);
    os::HRESULT OnLoad(std::shared_ptr<IRibbonUI> ribbon);

    // Starts the desktop program on the document (its synchronised local file when it is a
    // library's web address) without waiting; false when it cannot be started.
    bool launchOptimizer(const std::u16string& documentPath);

private:
    void onCommandBarsUpdate();
    void onClick();
    HostWindow messageBoxParent();
    int messageBox(int textId, unsigned style);
    void runSaveAs();

    std::shared_ptr<IHostMessageBoxes> messageBoxes_;
    std::uint32_t cookie_ = 0;
    std::shared_ptr<IOfficeApplication> application_;
    std::optional<OfficeApplicationKind> kind_;
    std::shared_ptr<ICommandBars> commandBars_;
    std::shared_ptr<IRibbonUI> ribbon_;
    RibbonSettings settings_;
};
