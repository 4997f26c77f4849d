/*
 * Shows the progress of a run and passes every user action to the ProgressDlg, which drives the
 * view through its interface. The constructor registers the view there, run starts the steps and
 * the modal loop, and endDialog closes the window with a result. Calls from other threads have to
 * come through post.
 */
#include "ui/progress/ProgressDlgView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "ui/TableText.h"
#include "ui/WidgetHandle.h"
#include "workflow/progress/ProgressDlg.h"

namespace {

QString qs(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The resource's 303 dialog units of text width at the usual 6 pixels per 4 units.
constexpr int kTextWidth = 455;

} // namespace

// The dialog is held by reference and must outlive the window. The step text starts as file 1 of
// 1, so the label has its usual height before the first update.
ProgressDlgView::ProgressDlgView(ProgressDlg& dialog, QWidget* parent)
    : CRMAwareCXTResizeDialog(parent), dialog_(dialog), stepText_(new QLabel(qs(formatMessage(loadString(IDS_OPTIMIZING_FILE_OF), {u"1", u"1"})))),
      fileName_(new QLabel), bar_(new QProgressBar), sendOriginals_(new QPushButton),
      cancel_(new QPushButton(tableText(IDS_CANCEL))), fitTest_(fontMetrics()) {
    sendOriginals_->setText(tableText(IDS_SEND_ORIGINALS));
    // The fixed width, 303 * 6 / 4 = 454.5 rounded up to 455, keeps the window from changing size
    // with each file name.
    fileName_->setMinimumWidth(kTextWidth);
    // Without this QLabel would guess the format, and a name that looks like markup would be
    // rendered as such.
    fileName_->setTextFormat(Qt::PlainText);
    stepText_->setTextFormat(Qt::PlainText);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sendOriginals_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stepText_);
    layout->addWidget(fileName_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, [this] { dialog_.onCancelButton(); });
    connect(sendOriginals_, &QPushButton::clicked, this, [this] { dialog_.onSendOriginals(); });
    connect(&timer_, &QTimer::timeout, this, [this] { dialog_.onTimer(); });
    // Comes last, when all widgets exist, since the dialog may use the view from here on.
    dialog_.setView(*this);
}

int ProgressDlgView::run() {
    dialog_.onInitDialog();
    return DoModal();
}

void ProgressDlgView::post(std::function<void()> call) {
    // Queued on the window's thread; dropped with the window.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void ProgressDlgView::startTimer(int intervalMs) {
    timer_.start(intervalMs);
}

void ProgressDlgView::stopTimer() {
    timer_.stop();
}

// A delay above zero keeps the final state visible for a moment. The timer is tied to this object,
// so it does not fire after the window is destroyed.
void ProgressDlgView::endDialog(int result, int delayMs) {
    if (delayMs <= 0) {
        done(result);
        return;
    }
    QTimer::singleShot(delayMs, this, [this, result] { done(result); });
}

void ProgressDlgView::setTitle(const std::u16string& text) {
    setWindowTitle(qs(text));
}

void ProgressDlgView::setStepText(const std::u16string& text) {
    stepText_->setText(qs(text));
}

void ProgressDlgView::setFileName(const std::u16string& text) {
    fileName_->setText(qs(text));
}

// Before the first layout the label's own width means little, so the fit is never measured against
// less than the minimum width.
TextRectangle ProgressDlgView::fileNameRectangle() const {
    return {0, 0, std::max(fileName_->width(), kTextWidth), fileName_->height()};
}

void ProgressDlgView::setBarPosition(int percent) {
    bar_->setValue(percent);
}

void ProgressDlgView::showButtons(bool sendOriginals, bool cancel) {
    sendOriginals_->setVisible(sendOriginals);
    cancel_->setVisible(cancel);
}

void ProgressDlgView::enableButtons(bool enabled) {
    sendOriginals_->setEnabled(enabled);
    cancel_->setEnabled(enabled);
}

void ProgressDlgView::focusCancel() {
    cancel_->setFocus();
}

WindowHandle ProgressDlgView::handle() const {
    return handleOf(const_cast<ProgressDlgView*>(this));
}

void ProgressDlgView::close() {
    dialog_.close();
}

// QDialog sends Esc and the close box here. The base is not called, so the window stays open until
// endDialog is.
void ProgressDlgView::reject() {
    dialog_.onCancelButton();
}
