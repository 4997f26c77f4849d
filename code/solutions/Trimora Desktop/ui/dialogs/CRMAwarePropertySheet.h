// Property sheets and wizards: pages shown as tabs with OK and Cancel, or, in wizard mode, one at
// a time with Back, Next, Finish and Cancel. The sheet keeps itself in the list of open modal
// windows while it runs; close() presses Cancel. Ctrl+Tab and Ctrl+PgDn go to the next page,
// Ctrl+Shift+Tab and Ctrl+PgUp to the previous one (not in a wizard). Subclasses hear of page
// changes and the buttons through the virtual hooks.
#pragma once

#include "ui/dialogs/CRMAwareDialog.h"

class QPushButton;
class QStackedWidget;
class QTabBar;

class CRMAwarePropertySheet : public CRMAwareDialog {
public:
    enum WizardButton : unsigned { WizardBack = 1, WizardNext = 2, WizardFinish = 4 };

    // The caption is a string id; with fitWizard a wizard takes the width of its first page.
    CRMAwarePropertySheet(int captionId, bool fitWizard, QWidget* parent, int startPage);

    // Pages in order; the sheet takes ownership.
    void addPage(QWidget* page, const QString& title);
    void setWizardMode(bool on);
    // Which of Back, Next and Finish are enabled; Finish replaces Next when it is on.
    void setWizardButtons(unsigned buttons);
    int activeIndex() const;
    void setActivePage(int index);

    void close() override;
    // Esc and the close box press Cancel.
    void reject() override;

    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* finishButton() const { return finish_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The page the next showing opens on.
    void setStartPage(int index) { startPage_ = index; }

    // A page became the active one.
    virtual void onSetActive(int index) {}
    // Leaving by Next or Back: the index to go to, or -1 to stay.
    virtual int onWizardNext(int index) { return index + 1; }
    virtual int onWizardBack(int index) { return index - 1; }
    // Finish and OK: false keeps the sheet open.
    virtual bool onWizardFinish() { return true; }
    virtual bool onOK() { return true; }
    virtual void onCancel() {}

private:
    void go(int index);

    bool fitWizard_;
    bool wizard_ = false;
    int startPage_;
    QTabBar* tabs_;
    QStackedWidget* pages_;
    QPushButton* back_;
    QPushButton* next_;
    QPushButton* finish_;
    QPushButton* ok_;
    QPushButton* cancel_;
};
