// The About dialog: a band across the top, the product title and version on a white area, the
// notice line and a link to the legal notices in the help.
#pragma once

#include "ui/dialogs/CRMAwareDialog.h"

class QLabel;

class CAboutDlg : public CRMAwareDialog {
public:
    explicit CAboutDlg(QWidget* parent);

    void close() override;

    QLabel* titleLabel() const { return title_; }
    QLabel* versionLabel() const { return version_; }
    QLabel* legalNoticesLink() const { return legal_; }

private:
    QLabel* title_;
    QLabel* version_;
    QLabel* legal_;
};
