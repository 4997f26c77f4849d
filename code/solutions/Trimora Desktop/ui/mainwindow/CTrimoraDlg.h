// The desktop program's main window: the list of files to optimise with its command bar and
// menu, the profile, save and location lists, and the Optimize button. Every change of the list
// goes through the workflow and the rows are built again from it. Files come from the command
// line, later instances (the hand-over), the file dialog, the add-folder wizard and drops from
// the file manager. The decisions live in toolkit-free classes (mainwindow/); this view shows
// them. It keeps its place and size between starts, and the end of the desktop session closes it
// with every modal window it opened. User-interface thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "lists/IUIStateInformation.h"
#include "mainwindow/CTRMDropTarget.h"
#include "mainwindow/IAddFilesReceiver.h"
#include "mainwindow/IHandOverQueue.h"
#include "mainwindow/OptimizeCommand.h"
#include "mainwindow/ProfileComboController.h"
#include "services/ISessionEnd.h"
#include "settings/object/SettingsContext.h"
#include "ui/LocationList.h"
#include "ui/commandbar/CTRMDialogWithCommandBar.h"
#include "workflow/run/IResultsDlgPositioner.h"
#include "workflow/run/ITRMWorkflow.h"
#include "workflow/saveoptions/IFileSaveOption.h"
#include "workflow/saveoptions/IFileSaveOptionView.h"

class CTRMOrigFileRecordFooter;
class QComboBox;
class QLabel;
class QPushButton;

class CTrimoraDlg : public CTRMDialogWithCommandBar,
                    public IUIStateInformation,
                    public IResultsDlgPositioner,
                    public IFileSaveOptionView,
                    public IAddFilesReceiver,
                    public IDropTargetOwner,
                    public IOptimizeCommandWindow,
                    public IProfileComboView {
public:
    // The workflow must outlive the window. The placement saved by the last window that was
    // shown is restored; a window that was shown saves its own when it is destroyed.
    explicit CTrimoraDlg(ITRMWorkflow& workflow);
    ~CTrimoraDlg() override;

    // The hand-over from later instances (not owned; null: none): busy during a run and its
    // results, so what is handed over meanwhile waits. A run that would end the window while
    // handed-over files wait keeps it open instead, and they are listed.
    void setHandOver(IHandOverQueue* handOver) { handOver_ = handOver; }

    // The window's life: the files of the command line or list file listed, the run started at
    // once in e-mail-client and Explorer launches (the window is then shown only when the run
    // leaves it open), then the window until it ends. Returns its result (an exit code).
    int run();

    // The commands, also for tests.
    void onOptimize();
    void onAddFilesCommand();
    // The Add Folders command (bar button and menu item).
    void onAddFolders();
    void onRemove();

    // IAddFilesReceiver: what later instances hand over.
    void addPath(const std::u16string& path) override;
    void addListFile(const std::u16string& listFile) override;

    // IUIStateInformation
    bool hasSelection() const override;
    bool hasSingleSelection() const override;
    bool selectionAllOptimized() const override { return false; } // the rows hold no results
    int fileCount() const override;
    bool isOutlookEnhanced() const override;
    bool isDesktopLaunch() const override;

    // IResultsDlgPositioner
    WindowRect mainWindowRect() const override;

    // IFileSaveOptionView
    std::u16string pickFolder(const std::u16string& startFolder) override;
    void setSaveSelection(int index) override;
    void setLocationSelection(int entry) override;
    void clearLocations() override;
    void addLocation(const std::u16string& text) override;
    void showLocations(bool show) override;
    void setLocationLabel(const std::u16string& text) override;

    // IDropTargetOwner
    WindowHandle windowHandle() const override;
    void addDroppedFiles(const std::vector<std::u16string>& paths, bool hasSubfolders) override;

    // IOptimizeCommandWindow
    int selectedLocation() const override;
    void reselectSaveOption(bool fromSettings) override;
    const IResultsDlgPositioner& positioner() const override { return *this; }

    // IProfileComboView
    void clearProfiles() override;
    void addProfile(const std::u16string& text) override;
    void selectProfile(int index) override;
    void enableEdit(bool enable) override;
    bool editProfile(std::u16string& name, std::shared_ptr<ITRMSettingsProfile>& profile) override;
    void showStoreError(const std::u16string& message) override;

    // IRMAware: the end of the session ends the window with 0.
    void close() override;

    QPushButton* optimizeButton() const { return optimize_; }
    QComboBox* profileList() const { return profiles_; }
    QComboBox* saveList() const { return saveList_; }
    QComboBox* locationList() const { return locations_; }

protected:
    void recalculateColumns(int availableWidth) override;
    void onCommand(int commandId) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    // The files of the command line or of the list file.
    void onAddFiles();
    // The Optimize command; a run that leaves the window empties the list.
    OptimizeResult optimize();
    void addFiles(const std::vector<std::u16string>& paths, bool warnAboutSubfolders);
    void readListFile();
    void refreshList();
    void rebuildRows();
    void ensureTotalsRow();
    void updateCommandStates();
    void openSelectedFiles();
    void showContextMenu(const QPoint& position);
    void onPreferences();
    void onManageProfiles();
    void emptyList();
    void restorePlacement();
    // The session ends: the program's message boxes are answered, then every open modal window
    // is closed, the newest first, this one last.
    void onEndSession();

    ITRMWorkflow& workflow_;
    SettingsContext context_;
    CTRMDropTarget dropTarget_;
    std::optional<ProfileComboController> profileCombo_;
    std::vector<std::unique_ptr<IFileSaveOption>> saveOptions_;
    IHandOverQueue* handOver_ = nullptr;
    CTRMOrigFileRecordFooter* totals_ = nullptr; // owned by the list
    std::u16string contextPath_;
    std::shared_ptr<ISessionEnd> sessionEnd_;
    bool shown_ = false;

    QLabel* profileLabel_;
    QComboBox* profiles_;
    QPushButton* edit_;
    QComboBox* saveList_;
    QLabel* locationLabel_;
    LocationList* locations_;
    QPushButton* optimize_;
};
