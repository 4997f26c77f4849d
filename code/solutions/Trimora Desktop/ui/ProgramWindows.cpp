/*
 * Queues calls on the application object and finds the program's windows by asking QApplication,
 * so no window has to register itself. The two window functions act on what is open at the moment
 * of the call and do nothing when no window matches.
 */
#include "ui/ProgramWindows.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QWidget>

#include "strings/ProductVersion.h"

void postToEventLoop(std::function<void()> call) {
    // Queued, so the call runs later even when it is posted from the user-interface thread itself.
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
}

void bringProgramToFront() {
    // The modal window comes first because it blocks input to the others.
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    for (QWidget* candidate : QApplication::topLevelWidgets()) {
        if (!window && candidate->isVisible())
            window = candidate;
    }
    if (!window)
        return;
    // raise() alone would leave a minimised window minimised.
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void answerProgramMessageBoxes() {
    const QString caption = QString::fromUtf16(kProgramName.data(), static_cast<qsizetype>(kProgramName.size()));
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QDialog*>(window);
        if (!box || !box->isVisible() || box->windowTitle() != caption)
            continue;
        // One answer per box: pressing No after Cancel would overwrite the box's result.
        for (auto* buttons : box->findChildren<QDialogButtonBox*>()) {
            QAbstractButton* answer = buttons->button(QDialogButtonBox::Cancel);
            if (!answer)
                answer = buttons->button(QDialogButtonBox::No);
            // With several buttons but neither Cancel nor No, answer stays null and the box is
            // left open.
            if (!answer && buttons->buttons().size() == 1)
                answer = buttons->buttons().front(); // an OK-only box ends with OK, as Escape does
            if (answer) {
                answer->click();
                break;
            }
        }
    }
}
