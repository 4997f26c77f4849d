// The wizard's second page: "Scanning for files..." over a running bar while the scanner walks.
#pragma once

#include <QWidget>

#include "addfolder/IScanningPageView.h"

class CRMAwarePropertySheet;

class ScanningPageView : public QWidget, public IScanningPageView {
public:
    explicit ScanningPageView(CRMAwarePropertySheet& sheet);

    void showFileTypesPage() override;

private:
    CRMAwarePropertySheet& sheet_;
};
