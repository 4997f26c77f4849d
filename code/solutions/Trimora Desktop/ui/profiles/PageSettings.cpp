/*
 * Lays out the controls that the editor's pages share and translates between rows of the size list
 * and screen sizes. The rows and sizeValues_ run in parallel, so setDisplaySizes has to be called
 * before a size is set or read. First showing and resize clicks go out through the two callbacks.
 */
#include "ui/profiles/PageSettings.h"
#include "strings/DesktopStringIds.h"
#include "ui/TableText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

PageSettings::PageSettings(const QString& title, std::function<void()> onReady, std::function<void(bool)> onResizeToggled)
    : title_(title), onReady_(std::move(onReady)), quality_(new QSpinBox), resize_(new QCheckBox(tableText(IDS_RESIZE_IMAGES))),
      sizes_(new QComboBox), checkBoxes_(new QVBoxLayout) {
    auto* qualityLabel = new QLabel(tableText(IDS_JPEG_QUALITY_LABEL));
    qualityLabel->setBuddy(quality_);
    quality_->setRange(1, 9);
    // Only the arrows change the number: nothing out of range can be typed.
    if (auto* edit = quality_->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    sizes_->setMaxVisibleItems(10);
    // Wide enough for the longest size before the list is filled, which happens only when the
    // page first shows: the sheet lays itself out before that.
    sizes_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    sizes_->setMinimumContentsLength(9);

    auto* grid = new QGridLayout(this);
    grid->addWidget(qualityLabel, 0, 0);
    grid->addWidget(quality_, 0, 1, Qt::AlignLeft);
    grid->addWidget(resize_, 1, 0);
    grid->addWidget(sizes_, 1, 1, Qt::AlignLeft);
    grid->addLayout(checkBoxes_, 2, 0, 1, 2);
    // The empty row below the check boxes takes the spare height, so the controls stay together at
    // the top.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    // clicked leaves out changes made by setChecked, so only the user's clicks are reported.
    connect(resize_, &QCheckBox::clicked, this, [toggled = std::move(onResizeToggled)](bool on) { toggled(on); });
}

// The callback must not be empty: calling an empty std::function throws.
void PageSettings::initialize() { onReady_(); }

void PageSettings::setDisplaySizes(const std::vector<DisplaySize>& sizes) {
    sizeValues_ = sizes;
    sizes_->clear();
    for (const auto& size : sizes)
        sizes_->addItem(QString::fromStdU16String(size.toString()));
}

void PageSettings::setDisplaySize(std::int32_t width, std::int32_t height) {
    sizes_->setCurrentIndex(displaySizeIndex(sizeValues_, {width, height}));
}

void PageSettings::getDisplaySize(std::int32_t& width, std::int32_t& height) const {
    const int index = sizes_->currentIndex();
    // An empty list has index -1 and yields 0 by 0; with four sizes, index 2 yields the third.
    const bool listed = index >= 0 && static_cast<std::size_t>(index) < sizeValues_.size();
    width = listed ? sizeValues_[static_cast<std::size_t>(index)].width : 0;
    height = listed ? sizeValues_[static_cast<std::size_t>(index)].height : 0;
}

void PageSettings::setQuality(std::int32_t q) { quality_->setValue(q); }

std::int32_t PageSettings::quality() const { return quality_->value(); }

QCheckBox* PageSettings::addCheckBox(const QString& text) {
    auto* box = new QCheckBox(text);
    checkBoxes_->addWidget(box);
    return box;
}

std::vector<QWidget*> PageSettings::focusChain() const {
    std::vector<QWidget*> chain{quality_, resize_, sizes_};
    // Boxes follow in the order they were added, so a page with two has five controls. Only
    // addCheckBox fills this layout, hence each item has a widget.
    for (int i = 0; i < checkBoxes_->count(); ++i)
        chain.push_back(checkBoxes_->itemAt(i)->widget());
    return chain;
}
