// Base of the program's dialogs: a modal run keeps the dialog in the list of open modal windows,
// so that the end of the session can close it. Subclasses decide what close() does (usually
// ending with Cancel); it hides QWidget::close on purpose.
#pragma once

#include <QDialog>

#include "modal/IRMAware.h"

class CRMAwareDialog : public QDialog, public IRMAware {
public:
    explicit CRMAwareDialog(QWidget* parent);

    // Runs the dialog modally and returns its result.
    int DoModal();
    // Esc and the close box end the dialog with Cancel (kDialogCancel), as the program's callers
    // count it.
    void reject() override;
};

// The resizable dialogs (the main window, the results and progress dialogs): a size grip and the
// same modal bookkeeping.
class CRMAwareCXTResizeDialog : public CRMAwareDialog {
public:
    explicit CRMAwareCXTResizeDialog(QWidget* parent);
};
