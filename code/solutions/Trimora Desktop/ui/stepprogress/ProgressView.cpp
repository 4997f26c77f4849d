/*
 * Shows the progress of a StepProgressController, which drives the bar, text and closing through
 * IStepProgressWindow. Cancel, Esc and close() only pass the wish on to the controller; the window
 * stays until end() is called. The controller must outlive the view, which keeps a reference to
 * it.
 */
#include "ui/stepprogress/ProgressView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/DialogIds.h"
#include "strings/DesktopStringIds.h"
#include "ui/TableText.h"

namespace {

// The resource's text of 230 dialog units at the usual 6 pixels per 4 units.
constexpr int kTextWidth = 345;

} // namespace

ProgressView::ProgressView(StepProgressController& controller, QWidget* parent)
    : CRMAwareDialog(parent), controller_(controller), text_(new QLabel), bar_(new QProgressBar),
      cancel_(new QPushButton(tableText(IDS_CANCEL))), fitTest_(fontMetrics()) {
    setWindowTitle(tableText(IDS_ZIPPING_FILES_TITLE));
    text_->setTextFormat(Qt::PlainText);
    text_->setMinimumWidth(kTextWidth);
    bar_->setTextVisible(false);
    // An empty range makes the bar show a busy state until resetBar gives the number of steps.
    bar_->setRange(0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tableText(IDS_ADDING_LABEL)));
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, [this] { controller_.onCancel(); });
    // Comes last, so the controller gets a window whose widgets all exist.
    controller_.setWindow(*this);
}

int ProgressView::run() {
    controller_.onInitDialog();
    return DoModal();
}

void ProgressView::post(std::function<void()> call) {
    // Queued, so the call runs later in the event loop of the window's thread, whichever thread
    // posts it, and is dropped if the window is destroyed first.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void ProgressView::resetBar(int steps) {
    bar_->setRange(0, steps);
    bar_->setValue(0);
}

void ProgressView::stepBar() {
    // Extra steps leave a full bar full: at 5 of 5 it stays at 5.
    bar_->setValue(std::min(bar_->value() + 1, bar_->maximum()));
}

void ProgressView::setText(const std::u16string& text) {
    // The label may still be narrow before the layout has run, so at least kTextWidth is assumed.
    const TextRectangle room{0, 0, std::max(text_->width(), kTextWidth), text_->height()};
    const std::u16string shown = ellipsizeToFit(text, room, fitTest_);
    text_->setText(QString::fromStdU16String(shown));
}

void ProgressView::disableControls() {
    cancel_->setEnabled(false);
    text_->setEnabled(false);
    bar_->setEnabled(false);
}

void ProgressView::end() {
    // The result is the same whether the items finished or were cancelled, so it does not tell
    // which happened.
    done(kDialogCancel);
}

void ProgressView::close() {
    controller_.onCancel();
}

void ProgressView::reject() {
    // The base reject() is not called, as it would close the window while an item may still be
    // running.
    controller_.onCancel();
}

int runProgressView(StepProgressController& controller, QWidget* parent) {
    ProgressView view(controller, parent);
    return view.run();
}
