// The base of the main window and the results dialog: a resizable dialog with a command bar at
// its top ("MainBar", under a menu bar "Menu Bar" when the dialog has a menu) and a report
// control filling the room below them; the derived dialog adds its own controls under the list
// (contentLayout). Commands of the bar and the menu arrive in onCommand by their ids. Once the
// derived dialog has set its list up (setListReady), every change of the list's width has it lay
// out its columns (recalculateColumns). The list's first column lines up under the caption of
// the bar's first button (textStart).
#pragma once

#include <memory>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "lists/ICommandButtonStateController.h"
#include "lists/IReportTextPositioner.h"
#include "ui/dialogs/CRMAwareDialog.h"
#include "ui/report/CTRMReportControl.h"

class CTRMCommandBarTheme;

class CTRMDialogWithCommandBar : public CRMAwareCXTResizeDialog, public IReportTextPositioner {
public:
    // With showDropPicture an empty list shows the drop picture and its hint.
    CTRMDialogWithCommandBar(QWidget* parent, bool showDropPicture, bool hasMenu);
    ~CTRMDialogWithCommandBar() override;

    CTRMReportControl& reportControl() { return list_; }
    const CTRMReportControl& reportControl() const { return list_; }
    // Under the list, with the style's spacing and margins: the derived dialog's own controls go here.
    QVBoxLayout& contentLayout() { return *content_; }

    // Builds the bars with the program's theme; true (Qt cannot fail here).
    bool initCommandBars();
    // A padded button on "MainBar" with texts from the string table; nothing before initCommandBars.
    // The bar is never narrower than its buttons, so the window is at least that wide.
    void addPaddedButton(int commandId, int captionId, int tooltipId);
    struct PopupEntry {
        int captionId;
        int commandId;
    };
    // A padded split button: the first entry on its face (tooltip from tooltipId), the others in
    // its menu, its arrow's tooltip "More options". Nothing before initCommandBars or without entries.
    void addPaddedPopup(const std::vector<PopupEntry>& entries, int tooltipId);
    // A menu item that runs onCommand(commandId) and follows updateCommandStates.
    QAction* addMenuCommand(QMenu& menu, const QString& text, int commandId);
    // Enables or disables the command on "MainBar" and in the menu as the controller says;
    // returns the bar's command (null when the bar has none of that id).
    QAction* updateCommandStates(int commandId, const ICommandButtonStateController& controller);

    QToolBar* mainBar() const { return mainBar_; }
    QMenuBar* menuBar() const { return menuBar_; }
    void setListReady(bool ready) { listReady_ = ready; }

    // Where the caption of "MainBar"'s first button begins, in pixels of the list.
    int textStart() const override;

protected:
    // The width the columns may take (the list's width less one pixel a column and the shown
    // scroll bar): the derived dialog sizes its columns.
    virtual void recalculateColumns(int availableWidth) = 0;
    // A command of the bar or the menu.
    virtual void onCommand(int commandId) {}
    // The columns are laid out again whenever the widget moves or changes size: for a control
    // the derived dialog's column rule measures from (the command bar is followed already).
    void columnsFollow(QWidget& widget);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* commandAction(const QString& text, int commandId, QObject* parent);
    void keepEveryButtonShown();

    std::unique_ptr<CTRMCommandBarTheme> theme_;
    bool hasMenu_;
    bool listReady_ = false;
    bool barsReady_ = false;
    QVBoxLayout* layout_;
    QMenuBar* menuBar_ = nullptr;
    QToolBar* mainBar_ = nullptr;
    CTRMReportControl list_;
    QVBoxLayout* content_;
    std::vector<const QObject*> followed_;
};
