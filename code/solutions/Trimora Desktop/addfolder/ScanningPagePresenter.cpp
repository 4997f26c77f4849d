#include "addfolder/ScanningPagePresenter.h"

void ScanningPagePresenter::scanFinished() {
    view_.showFileTypesPage();
}

void ScanningPagePresenter::onActivate() {
    // When no thread can be made nothing runs, and the page stays until Back or Cancel.
    scanner_->start();
}

void ScanningPagePresenter::onBack() {
    stopScan();
}

void ScanningPagePresenter::onCancel() {
    stopScan();
}

void ScanningPagePresenter::stopScan() {
    scanner_->stopAndWait();
    scanner_->clear();
}
