/*
 * Shows one tick box per file kind and passes clicks to an events object, which reads the ticks
 * back through selectedKinds and sets counts, texts and the Finish button. The boxes_ table ties
 * each kind to its caption and widget, and the methods that deal with kinds walk it. setEvents has
 * to be called before clicks have an effect, and activate renames Finish when the page comes up.
 */
#include "ui/addfolder/FileTypesPageView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "help/HelpTopics.h"
#include "settings/constants/ExtensionTable.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "ui/LinkLabel.h"
#include "ui/TableText.h"
#include "ui/WidgetHandle.h"
#include "ui/dialogs/CRMAwarePropertySheet.h"
#include "utils/TextConversion.h"

// The table's order is the order selectedKinds answers in, not the order on screen. The box
// pointers stay null until the constructor's loop fills them.
FileTypesPageView::FileTypesPageView(CRMAwarePropertySheet& sheet)
    : sheet_(sheet),
      boxes_{{{FileKindPowerPoint, tableText(IDS_KIND_POWERPOINT), nullptr},
              {FileKindWord, tableText(IDS_KIND_WORD), nullptr},
              {FileKindExcel, tableText(IDS_KIND_EXCEL), nullptr},
              {FileKindJPEG, tableText(IDS_KIND_JPEG), nullptr},
              {FileKindPDF, tableText(IDS_KIND_PDF), nullptr},
              {FileKindPNG, tableText(IDS_KIND_PNG), nullptr},
              {FileKindTIFF, tableText(IDS_KIND_TIFF), nullptr}}},
      countText_(new QLabel), warningIcon_(new QLabel), warningText_(new QLabel),
      link_(makeLinkLabel(formatMessage(loadString(IDS_TOO_MANY_FILES_FOOTER), {kHelpTopicFileLimit}))) {
    auto* grid = new QGridLayout;
    // Laid out as the page shows them: PDF first, then the Office kinds, then the pictures.
    constexpr int kShownOrder[] = {4, 0, 1, 2, 3, 5, 6};
    // Cells fill downwards, four to a column: PDF, PowerPoint, Word and Excel take cells 0 to 3 in
    // column 0. JPEG is cell 4, so 4 % 4 and 4 / 4 put it in row 0 of column 1.
    int cell = 0;
    for (int i : kShownOrder) {
        boxes_[i].box = new QCheckBox(boxes_[i].caption);
        // No box can be ticked until showCounts reports files of its kind.
        boxes_[i].box->setEnabled(false);
        grid->addWidget(boxes_[i].box, cell % 4, cell / 4);
        ++cell;
    }
    warningIcon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    warningIcon_->setAlignment(Qt::AlignTop);
    warningText_->setWordWrap(true);
    // Keeps Qt from reading markup into the text, which it would otherwise detect by itself.
    warningText_->setTextFormat(Qt::PlainText);
    countText_->setTextFormat(Qt::PlainText);
    auto* warning = new QGridLayout;
    warning->addWidget(warningIcon_, 0, 0);
    warning->addWidget(warningText_, 0, 1);
    warning->addWidget(link_, 1, 1);
    warning->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tableText(IDS_CHOOSE_FILE_TYPES)));
    layout->addLayout(grid);
    layout->addWidget(countText_);
    layout->addLayout(warning);
    layout->addStretch(1);
    showWarning(false);
    connect(link_, &QLabel::linkActivated, this, [this] { showHelpTopic(handleOf(window()), kHelpTopicFileLimit); });
}

// Listens to clicked, which setChecked does not emit, so the ticks set by showCounts do not call
// back into the events object. That object is held by reference and must outlive the clicks; a
// second call would add a second set of connections.
void FileTypesPageView::setEvents(IFileTypesPageViewEvents& events) {
    for (const Box& b : boxes_)
        connect(b.box, &QCheckBox::clicked, this, [&events] { events.onSelectionChanged(); });
}

void FileTypesPageView::activate() {
    sheet_.finishButton()->setText(tableText(IDS_ADD_BUTTON));
}

std::vector<int> FileTypesPageView::selectedKinds() const {
    std::vector<int> kinds;
    for (const Box& b : boxes_) {
        if (b.box->isChecked())
            kinds.push_back(b.kind);
    }
    return kinds;
}

// Back is asked for in both cases, so the user can still return to the folders when there is
// nothing to finish with.
void FileTypesPageView::setFinishEnabled(bool enabled) {
    sheet_.setWizardButtons(CRMAwarePropertySheet::WizardBack | CRMAwarePropertySheet::WizardFinish);
    sheet_.finishButton()->setEnabled(enabled);
}

// A kind missing from the map keeps its text, tick and state, while a count of 0 unticks and
// disables its box. The text is built from the stored caption, so a second scan replaces the old
// number instead of adding another.
void FileTypesPageView::showCounts(const std::map<int, std::size_t>& counts) {
    for (const Box& b : boxes_) {
        const auto it = counts.find(b.kind);
        if (it == counts.end())
            continue;
        b.box->setText(QString::fromStdU16String(formatMessage(
            loadString(IDS_KIND_COUNT), {b.caption.toStdU16String(), qvutils::decimalText(it->second)})));
        b.box->setEnabled(it->second > 0);
        b.box->setChecked(it->second > 0);
    }
}

// Restores the captions only; ticks and enabled states stay until the next showCounts.
void FileTypesPageView::clearCounts() {
    for (const Box& b : boxes_)
        b.box->setText(b.caption);
}

void FileTypesPageView::setCountText(const std::u16string& text) {
    countText_->setText(QString::fromStdU16String(text));
}

void FileTypesPageView::setWarningText(const std::u16string& text) {
    warningText_->setText(QString::fromStdU16String(text));
}

// Switches the icon and the link. The warning's words are controlled separately through
// setWarningText.
void FileTypesPageView::showWarning(bool shown) {
    warningIcon_->setVisible(shown);
    link_->setVisible(shown);
}

// Null for a kind that has no box on the page.
QCheckBox* FileTypesPageView::box(int kind) const {
    for (const Box& b : boxes_) {
        if (b.kind == kind)
            return b.box;
    }
    return nullptr;
}
