/*
 * Keeps a row of tabs and a stack of pages on the same index, and turns button presses into page
 * changes or the end of the run. Tabs, Back, Next, the keyboard and setActivePage all pass through
 * go, the one place that calls onSetActive. Both close and reject click the Cancel button, so
 * onCancel runs before the dialog ends. Pages and mode should be in place before the sheet is
 * shown, because showEvent opens the start page and may fit the width.
 */
#include "ui/dialogs/CRMAwarePropertySheet.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "services/DialogIds.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "ui/TableText.h"

CRMAwarePropertySheet::CRMAwarePropertySheet(int captionId, bool fitWizard, QWidget* parent, int startPage)
    : CRMAwareDialog(parent), fitWizard_(fitWizard), startPage_(startPage), tabs_(new QTabBar), pages_(new QStackedWidget),
      back_(new QPushButton(tableText(IDS_BACK_BUTTON))), next_(new QPushButton(tableText(IDS_NEXT_BUTTON))), finish_(new QPushButton(tableText(IDS_FINISH_BUTTON))),
      ok_(new QPushButton(tableText(IDS_OK))), cancel_(new QPushButton(tableText(IDS_CANCEL))) {
    setWindowTitle(tableText(captionId));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(pages_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : {back_, next_, finish_, ok_, cancel_})
        row->addWidget(b);
    layout->addLayout(row);
    ok_->setDefault(true);
    setWizardMode(false);

    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { go(index); });
    connect(back_, &QPushButton::clicked, this, [this] { go(onWizardBack(activeIndex())); });
    connect(next_, &QPushButton::clicked, this, [this] { go(onWizardNext(activeIndex())); });
    connect(finish_, &QPushButton::clicked, this, [this] {
        if (onWizardFinish())
            done(kDialogOK);
    });
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (onOK())
            done(kDialogOK);
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        onCancel();
        done(kDialogCancel);
    });
}

void CRMAwarePropertySheet::addPage(QWidget* page, const QString& title) {
    pages_->addWidget(page);
    const QSignalBlocker quiet(tabs_);  // the first tab would become current and activate early
    tabs_->addTab(title);
}

void CRMAwarePropertySheet::setWizardMode(bool on) {
    // Set first, because setWizardButtons reads it to decide what is visible.
    wizard_ = on;
    tabs_->setVisible(!on);
    ok_->setVisible(!on);
    back_->setVisible(on);
    next_->setVisible(on);
    finish_->setVisible(false);
    if (on)
        setWizardButtons(WizardNext);
}

// With WizardBack | WizardFinish, which is 5, Back is enabled, Next is hidden and Finish is shown
// as the default button.
void CRMAwarePropertySheet::setWizardButtons(unsigned buttons) {
    back_->setEnabled(buttons & WizardBack);
    next_->setEnabled(buttons & WizardNext);
    finish_->setVisible(wizard_ && (buttons & WizardFinish));
    next_->setVisible(wizard_ && !(buttons & WizardFinish));
    (buttons & WizardFinish ? finish_ : next_)->setDefault(true);
}

int CRMAwarePropertySheet::activeIndex() const { return pages_->currentIndex(); }

void CRMAwarePropertySheet::setActivePage(int index) { go(index); }

void CRMAwarePropertySheet::go(int index) {
    // A hook's -1 for staying ends here, and so does Next on the last page, where the default hook
    // returns the page count.
    if (index < 0 || index >= pages_->count())
        return;
    // Unblocked, the tab change would call go again and onSetActive would run twice.
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(index);
    pages_->setCurrentIndex(index);
    onSetActive(index);
}

void CRMAwarePropertySheet::keyPressEvent(QKeyEvent* event) {
    // Dropping the keypad flag lets the keypad's Page Up and Page Down count too.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    int step = 0;
    if (modifiers == Qt::ControlModifier && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_PageDown))
        step = 1;
    else if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_PageUp)
        step = -1;
    else if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) &&
             (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab))
        step = -1;
    const int count = pages_->count();
    if (step == 0 || wizard_ || count == 0) {
        CRMAwareDialog::keyPressEvent(event);
        return;
    }
    // Adding count keeps the sum from going negative: with 3 pages, a step back from page 0 gives
    // (0 - 1 + 3) % 3 = 2, and a step forward from page 2 gives 0.
    go((activeIndex() + step + count) % count);
}

void CRMAwarePropertySheet::close() { cancel_->click(); }

// Qt ignores a click on a disabled button, so Esc does nothing while Cancel is disabled.
void CRMAwarePropertySheet::reject() { cancel_->click(); }

void CRMAwarePropertySheet::showEvent(QShowEvent* event) {
    CRMAwareDialog::showEvent(event);
    if (pages_->count() == 0)
        return;
    go(std::min(startPage_, pages_->count() - 1));
    // A wizard fitted to its first page: as wide as that page's content asks, no wider.
    if (fitWizard_ && wizard_) {
        // The width the sheet needs beside its pages: a sheet of 500 with pages of 480 has 20, so
        // a first page asking for 400 makes the sheet 420.
        const int chrome = width() - pages_->width();
        resize(pages_->widget(0)->sizeHint().width() + chrome, height());
    }
}
