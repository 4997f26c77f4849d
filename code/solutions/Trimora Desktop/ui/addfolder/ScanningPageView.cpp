/*
 * Shows a centred text over an endless progress bar and, when asked, moves the sheet on to the
 * file types page. It follows no progress itself.
 */
#include "ui/addfolder/ScanningPageView.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "strings/DesktopStringIds.h"
#include "ui/TableText.h"
#include "ui/dialogs/CRMAwarePropertySheet.h"

namespace {

// Must equal the index AddFolderWizard gives that page through its addPage order.
constexpr int kFileTypesPage = 2;

} // namespace

ScanningPageView::ScanningPageView(CRMAwarePropertySheet& sheet) : sheet_(sheet) {
    auto* text = new QLabel(tableText(IDS_SCANNING));
    text->setAlignment(Qt::AlignCenter);
    auto* bar = new QProgressBar;
    bar->setRange(0, 0); // runs without an end, like a marquee
    bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(text);
    layout->addWidget(bar);
    layout->addStretch(1);
}

void ScanningPageView::showFileTypesPage() {
    sheet_.setActivePage(kFileTypesPage);
}
