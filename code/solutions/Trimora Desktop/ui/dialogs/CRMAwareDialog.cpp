/*
 * Runs dialogs modally and ends a rejected one with the program's Cancel code.
 */
#include "ui/dialogs/CRMAwareDialog.h"

#include "modal/OpenModalWindows.h"
#include "services/DialogIds.h"

CRMAwareDialog::CRMAwareDialog(QWidget* parent) : QDialog(parent) {}

int CRMAwareDialog::DoModal() {
    // Lives until exec returns, so it spans the whole run.
    const ModalRun run(this);
    return exec();
}

void CRMAwareDialog::reject() { done(kDialogCancel); }

CRMAwareCXTResizeDialog::CRMAwareCXTResizeDialog(QWidget* parent) : CRMAwareDialog(parent) { setSizeGripEnabled(true); }
