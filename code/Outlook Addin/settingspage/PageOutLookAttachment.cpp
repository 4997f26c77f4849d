#include "Outlook Addin/settingspage/PageOutLookAttachment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Outlook Addin/strings/OutlookStringTable.h"
#include "help/HelpTopics.h"
#include "help/IResourceLocaleAccessor.h"
#include "launcher/InstalledExePath.h"
#include "services/DialogIds.h"
#include "taskdialog/TRMMessageBox.h"
#include "ui/LinkLabel.h"
#include "ui/WidgetHandle.h"
#include "utils/PathUtils.h"

namespace {

QString qs(std::u16string_view text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

QString tableText(int id) { return QString::fromStdU16String(loadOutlookString(id)); }

QLineEdit* numberEdit() {
    auto* edit = new QLineEdit;
    edit->setMaximumWidth(60);
    return edit;
}

} // namespace

template <class Widget>
Widget* PageOutLookAttachment::add(Control id, Widget* widget) {
    controls_[id] = widget;
    return widget;
}

PageOutLookAttachment::PageOutLookAttachment(PPSettings& settings, std::shared_ptr<IProfileProvider> profiles,
                                             bool hideZip, QWidget* parent)
    : CRMAwareDialog(parent), controller_(settings, std::move(profiles), hideZip, *this) {
    setWindowTitle(tableText(IDS_PAGE_TITLE));
    auto* layout = new QVBoxLayout(this);

    auto* profileRow = new QHBoxLayout;
    profiles_ = add(kProfileList, new QComboBox);
    profileRow->addWidget(new QLabel(tableText(IDS_PAGE_PROFILE)));
    profileRow->addWidget(profiles_, 1);
    layout->addLayout(profileRow);

    auto* rules = new QGroupBox(tableText(IDS_PAGE_RULES));
    auto* rulesLayout = new QGridLayout(rules);
    rulesLayout->addWidget(new QLabel(tableText(IDS_PAGE_IGNORE_BELOW)), 0, 0);
    rulesLayout->addWidget(add(kMinEmailSize, numberEdit()), 0, 1);
    rulesLayout->addWidget(new QLabel(tableText(IDS_PAGE_KB)), 0, 2);
    rulesLayout->addWidget(new QLabel(tableText(IDS_PAGE_FILE_TYPES)), 1, 0, 1, 3);
    const std::pair<Control, int> types[] = {{kCheckPDF, IDS_PAGE_PDF},   {kCheckPowerPoint, IDS_PAGE_POWERPOINT},
                                             {kCheckWord, IDS_PAGE_WORD}, {kCheckExcel, IDS_PAGE_EXCEL},
                                             {kCheckJPEG, IDS_PAGE_JPEG}, {kCheckPNG, IDS_PAGE_PNG},
                                             {kCheckTIFF, IDS_PAGE_TIFF}};
    int row = 2;
    int column = 0;
    for (const auto& [id, label] : types) {
        rulesLayout->addWidget(add(id, new QCheckBox(tableText(label))), row, column);
        if (++column == 3) {
            column = 0;
            ++row;
        }
    }
    rulesLayout->addWidget(add(kCheckZip, new QCheckBox(tableText(IDS_PAGE_INSIDE_ZIP))), ++row, 0, 1, 3);
    rulesLayout->addWidget(add(kCheckAskFlatten, new QCheckBox(tableText(IDS_PAGE_ASK_FLATTEN))), ++row,
                           0, 1, 3);
    layout->addWidget(rules);

    auto* zip = add(kZipGroup, new QGroupBox(tableText(IDS_PAGE_ZIP_SETTINGS)));
    auto* zipLayout = new QGridLayout(zip);
    zipLayout->addWidget(add(kCheckEnableZip, new QCheckBox(tableText(IDS_PAGE_ENABLE_ZIP))), 0, 0, 1, 3);
    zipLayout->addWidget(add(kZipSizeLabel, new QLabel(tableText(IDS_PAGE_IGNORE_BELOW))), 1, 0);
    zipLayout->addWidget(add(kMinZippedSize, numberEdit()), 1, 1);
    zipLayout->addWidget(add(kZipSizeUnit, new QLabel(tableText(IDS_PAGE_KB))), 1, 2);
    zipLayout->addWidget(add(kReductionLabel, new QLabel(tableText(IDS_PAGE_MIN_REDUCTION))), 2, 0);
    zipLayout->addWidget(add(kMinReduction, numberEdit()), 2, 1);
    zipLayout->addWidget(add(kReductionUnit, new QLabel(tableText(IDS_PAGE_PERCENT))), 2, 2);
    zipLayout->addWidget(add(kCheckAskZip, new QCheckBox(tableText(IDS_PAGE_ASK_ZIP))), 3, 0, 1, 3);
    zipLayout->addWidget(add(kCheckCustomExt, new QCheckBox(tableText(IDS_PAGE_CUSTOM_EXTENSION))), 4, 0);
    zipLayout->addWidget(add(kCustomExt, new QLineEdit), 4, 1, 1, 2);
    layout->addWidget(zip);

    QLabel* help = makeLinkLabel(loadOutlookString(IDS_PAGE_HELP_LINK));
    layout->addWidget(help);
    // The add-in's own texts: Qt's translations are its host's business.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(tableText(IDS_OK));
    buttons->button(QDialogButtonBox::Cancel)->setText(tableText(IDS_CANCEL));
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (const Control check : {kCheckEnableZip, kCheckCustomExt})
        connect(static_cast<QCheckBox*>(controls_[check]), &QCheckBox::clicked, this, [this] { controller_.zipClicked(); });
    // The help is the desktop program's, the one the add-in is installed with.
    connect(help, &QLabel::linkActivated, this, [this] {
        showHelpTopic(handleOf(this), makeResourceLocaleAccessor(), kHelpTopicEmailAttachmentSettings,
                      qvutils::parent(readInstalledExePath()));
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { pressOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(kDialogCancel); });
    controller_.initialize();
}

void PageOutLookAttachment::pressOK() {
    if (controller_.ok())
        done(kDialogOK);
}

void PageOutLookAttachment::close() { done(kDialogCancel); }

void PageOutLookAttachment::setProfiles(const std::vector<std::u16string>& names, int selected) {
    profiles_->clear();
    for (const auto& name : names)
        profiles_->addItem(qs(name));
    profiles_->setCurrentIndex(selected);
}

int PageOutLookAttachment::selectedProfile() const { return profiles_->currentIndex(); }

bool PageOutLookAttachment::isChecked(Control check) const {
    return static_cast<QCheckBox*>(controls_.at(check))->isChecked();
}

void PageOutLookAttachment::setChecked(Control check, bool on) { static_cast<QCheckBox*>(controls_.at(check))->setChecked(on); }

std::u16string PageOutLookAttachment::text(Control field) const {
    return static_cast<QLineEdit*>(controls_.at(field))->text().toStdU16String();
}

void PageOutLookAttachment::setText(Control field, const std::u16string& text) {
    static_cast<QLineEdit*>(controls_.at(field))->setText(qs(text));
}

void PageOutLookAttachment::enable(Control control, bool on) { controls_.at(control)->setEnabled(on); }

void PageOutLookAttachment::hide(Control control) { controls_.at(control)->setVisible(false); }

void PageOutLookAttachment::warn(const std::u16string& text, Control focus) {
    showMessageBox(handleOf(this), text, TaskDialogIconWarning);
    controls_.at(focus)->setFocus();
}

int AttachmentSettingsPage::doModal(PPSettings& settings, std::shared_ptr<IProfileProvider> profiles, bool hideZip) {
    PageOutLookAttachment page(settings, std::move(profiles), hideZip);
    return page.DoModal() == kDialogOK ? 1 : 0;
}
