#include "ui/dialogs/CRMAwareDialog.h"

#include "modal/OpenModalWindows.h"

CRMAwareDialog::CRMAwareDialog(QWidget* parent) : QDialog(parent) {}

int CRMAwareDialog::DoModal() {
    const ModalRun run(this);
    return exec();
}

CRMAwareCXTResizeDialog::CRMAwareCXTResizeDialog(QWidget* parent) : CRMAwareDialog(parent) { setSizeGripEnabled(true); }
