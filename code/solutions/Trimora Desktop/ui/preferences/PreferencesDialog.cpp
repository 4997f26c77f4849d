/*
 * Builds the preferences dialog, passes its signals to the controller and serves as that
 * controller's view through getters and setters that work straight on the widgets. The constructor
 * only lays out and connects; the values arrive with the first show event, which starts the
 * controller and then refreshes the Explorer profile list. runPreferences ties the parts together:
 * it creates the settings, the dialog and the list's controller as locals, runs the dialog modally
 * and saves only after OK.
 */
#include "ui/preferences/PreferencesDialog.h"

#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "help/HelpTopics.h"
#include "services/DialogIds.h"
#include "settings/constants/StringResources.h"
#include "settingsnotice/SettingsSaveNotice.h"
#include "strings/DesktopStringIds.h"
#include "ui/LinkLabel.h"
#include "ui/TableText.h"
#include "ui/WidgetHandle.h"
#include "ui/preferences/NameTextValidator.h"

namespace {
QString qs(const std::u16string& text) { return QString::fromStdU16String(text); }
} // namespace

// The controller is given *this before the rows and check boxes exist, since members are built in
// the order of their declaration. Its constructor must therefore not call the view; the first such
// call belongs to initialize(). For the same reason profileList_ has to stay declared before
// profileListView_, which is built from it.
PreferencesDialog::PreferencesDialog(PPSettings& current, PPSettings& explorer, QWidget* parent)
    : CRMAwareDialog(parent), controller_(current, explorer, *this), rows_{makeRow(), makeRow()},
      keepNames_(new QCheckBox(tableText(IDS_KEEP_NAMES))),
      currentDateTime_(new QCheckBox(tableText(IDS_CURRENT_DATE_TIME))),
      suppressWarning_(new QCheckBox(tableText(IDS_DONT_WARN_REPLACING))),
      alwaysUse_(new QCheckBox(tableText(IDS_ALWAYS_USE_SETTINGS))), profileLabel_(new QLabel(tableText(IDS_OPTIMIZE_PROFILE_LABEL))),
      profileList_(new QComboBox), profileListView_(*profileList_), placeLabel_(new QLabel(tableText(IDS_COPY_OR_BACKUP_IN))),
      place_(new QLabel(tableText(IDS_SAME_FOLDER_AS_ORIGINAL))) {
    setWindowTitle(tableText(IDS_PREFERENCES_TITLE));
    auto* layout = new QVBoxLayout(this);

    auto* names = new QGridLayout;
    const QString labels[] = {tableText(IDS_COPY_TEXT_LABEL), tableText(IDS_BACKUP_TEXT_LABEL)};
    for (int row : {CopyRow, BackupRow}) {
        auto* label = new QLabel(labels[row]);
        label->setBuddy(rows_[row].text);
        names->addWidget(label, row * 3, 0, 1, 2);
        names->addWidget(rows_[row].text, row * 3 + 1, 0);
        names->addWidget(rows_[row].position, row * 3 + 1, 1);
        names->addWidget(rows_[row].example, row * 3 + 2, 0, 1, 2);
    }
    names->setColumnStretch(0, 1);
    layout->addLayout(names);

    for (QCheckBox* box : {keepNames_, currentDateTime_, suppressWarning_, alwaysUse_})
        layout->addWidget(box);
    auto* explorerRows = new QGridLayout;
    explorerRows->setContentsMargins(24, 0, 0, 0);
    profileLabel_->setBuddy(profileList_);
    explorerRows->addWidget(profileLabel_, 0, 0);
    explorerRows->addWidget(profileList_, 0, 1);
    explorerRows->addWidget(placeLabel_, 1, 0);
    explorerRows->addWidget(place_, 1, 1);
    explorerRows->setColumnStretch(1, 1);
    layout->addLayout(explorerRows);

    helpLink_ = makeLinkLabel(loadString(IDS_PREFERENCES_HELP_LINK));
    layout->addWidget(helpLink_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    // The dialog keeps to the layout's size hint: the user cannot resize it, and it adapts by
    // itself when an example text needs more room.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (int row : {CopyRow, BackupRow}) {
        const auto nameRow = static_cast<NameRow>(row);
        // textChanged also fires for setText, so a setNameText that alters the text comes back to
        // the controller as nameTextChanged.
        connect(rows_[row].text, &QLineEdit::textChanged, this, [this, nameRow] { controller_.nameTextChanged(nameRow); });
        // activated reports the user's choices only; setNameAfter changes the index without coming
        // back here. The check box below uses clicked for the same reason.
        connect(rows_[row].position, &QComboBox::activated, this, [this, nameRow] { controller_.namePositionChanged(nameRow); });
    }
    connect(alwaysUse_, &QCheckBox::clicked, this, [this] { controller_.alwaysUseWithExplorerClicked(); });
    connect(profileList_, &QComboBox::activated, this, [this](int row) {
        // Null until setProfileDropdownController is called; a choice made without a controller is
        // dropped.
        if (profiles_)
            profiles_->onSelectionChanged(row);
    });
    auto help = [this] { showHelpTopic(handleOf(this), kHelpTopicPreferences); };
    connect(helpLink_, &QLabel::linkActivated, this, help);
    new QShortcut(QKeySequence(Qt::Key_F1), this, help);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The controller handles OK before done() ends the modal loop, so its work is complete
        // when runPreferences goes on to save.
        controller_.ok();
        done(kDialogOK);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(kDialogCancel); });
}

// The widgets have no parent yet; they get the dialog as parent when the constructor puts them
// into its layouts. The validator belongs to its line edit.
PreferencesDialog::Row PreferencesDialog::makeRow() {
    Row row{new QLineEdit, new QComboBox, new QLabel};
    row.text->setValidator(new NameTextValidator(*row.text));
    // The order of these two entries is relied on by getNameAfter and setNameAfter: index 0 is
    // after the name, 1 before it.
    row.position->addItem(tableText(IDS_AFTER_NAME));
    row.position->addItem(tableText(IDS_BEFORE_NAME));
    // Without this the label would guess the format and could read an example as markup.
    row.example->setTextFormat(Qt::PlainText);
    return row;
}

void PreferencesDialog::showEvent(QShowEvent* event) {
    CRMAwareDialog::showEvent(event);
    // A dialog can get several show events; initializing again would overwrite what the user has
    // entered since.
    if (initialized_)
        return;
    // Set before the calls below, so that a show event arriving during them does not start them a
    // second time.
    initialized_ = true;
    controller_.initialize();
    if (profiles_)
        profiles_->refresh();
}

std::u16string PreferencesDialog::getNameText(NameRow row) const { return rows_[row].text->text().toStdU16String(); }
void PreferencesDialog::setNameText(NameRow row, const std::u16string& text) { rows_[row].text->setText(qs(text)); }
bool PreferencesDialog::getNameAfter(NameRow row) const { return rows_[row].position->currentIndex() == 0; }
void PreferencesDialog::setNameAfter(NameRow row, bool after) { rows_[row].position->setCurrentIndex(after ? 0 : 1); }
void PreferencesDialog::setExample(NameRow row, const std::u16string& text) { rows_[row].example->setText(qs(text)); }
bool PreferencesDialog::getCurrentDateTime() const { return currentDateTime_->isChecked(); }
void PreferencesDialog::setCurrentDateTime(bool on) { currentDateTime_->setChecked(on); }
bool PreferencesDialog::getKeepOriginalFilenames() const { return keepNames_->isChecked(); }
void PreferencesDialog::setKeepOriginalFilenames(bool on) { keepNames_->setChecked(on); }
bool PreferencesDialog::getSuppressReplaceWarning() const { return suppressWarning_->isChecked(); }
void PreferencesDialog::setSuppressReplaceWarning(bool on) { suppressWarning_->setChecked(on); }
bool PreferencesDialog::getAlwaysUseWithExplorer() const { return alwaysUse_->isChecked(); }
void PreferencesDialog::setAlwaysUseWithExplorer(bool on) { alwaysUse_->setChecked(on); }

void PreferencesDialog::enableExplorerRows(bool on) {
    // The element type is spelled out because labels and combo box have different pointer types,
    // from which none could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{profileLabel_, profileList_, placeLabel_, place_})
        w->setEnabled(on);
}

void PreferencesDialog::enableOK(bool on) { ok_->setEnabled(on); }

// Ends as Cancel does, so runPreferences returns false without its saves.
void PreferencesDialog::close() { done(kDialogCancel); }

bool runPreferences(SettingsType currentType, const std::shared_ptr<IProfileProvider>& provider, QWidget* parent) {
    PPSettings current(currentType, provider);
    // In the Explorer context both are one object: a second one would save its stale Explorer
    // choices over the dialog's.
    std::optional<PPSettings> otherExplorer;
    // With SettingsTypeShell, explorer refers to current, otherExplorer stays empty and one save
    // follows; with another type a second object is made and both are saved.
    PPSettings& explorer = currentType == SettingsTypeShell ? current : otherExplorer.emplace(SettingsTypeShell, provider);
    PreferencesDialog dialog(current, explorer, parent);
    ProfileDropdownController profiles(explorer, provider, dialog.profileListView());
    // Has to come before DoModal: the first show event refreshes the list only if the controller
    // is set. It cannot be a constructor argument, as it needs the dialog's list view itself.
    dialog.setProfileDropdownController(&profiles);
    if (dialog.DoModal() != kDialogOK)
        return false;
    if (otherExplorer)
        SettingsSaveNotice::save(*otherExplorer);
    SettingsSaveNotice::save(current);
    return true;
}
