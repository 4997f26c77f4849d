/*
 * Builds a fixed-size dialog from the six texts of a mail and shows it modally. The constructor
 * copies the texts into labels, so the details need to live only until it returns. The button and
 * close() both end the dialog with kDialogCancel, so the caller cannot tell them apart.
 */
#include "Outlook Addin/details/TRMADetailsViewDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Outlook Addin/strings/OutlookStringTable.h"
#include "services/DialogIds.h"

namespace {

QString tableText(int id) { return QString::fromStdU16String(loadOutlookString(id)); }

} // namespace

TRMADetailsViewDlg::TRMADetailsViewDlg(const MailDetails& details) : CRMAwareDialog(nullptr) {
    setWindowTitle(tableText(IDS_DETAILS_TITLE));
    auto* layout = new QVBoxLayout(this);
    auto* mail = new QFormLayout;
    auto* tag = new QFormLayout;
    const std::pair<QFormLayout*, int> rows[6] = {{mail, IDS_DETAILS_FROM},         {mail, IDS_DETAILS_TO},
                                                  {mail, IDS_DETAILS_SUBJECT},      {mail, IDS_DETAILS_DATE},
                                                  {tag, IDS_DETAILS_OPTIMIZED_BY}, {tag, IDS_DETAILS_LAST_OPTIMIZED}};
    // Matched with rows by index, and the same index is the one value() takes, so both arrays
    // change together.
    const std::u16string* texts[6] = {&details.sender, &details.recipients,  &details.subject,
                                      &details.date,   &details.optimizedBy, &details.lastOptimized};
    for (int row = 0; row < 6; ++row) {
        values_[row] = new QLabel(QString::fromStdU16String(*texts[row]));
        // Left to itself a label guesses the format, and a sender such as "Ann <b>" could be taken
        // for markup.
        values_[row]->setTextFormat(Qt::PlainText);
        rows[row].first->addRow(tableText(rows[row].second), values_[row]);
    }
    layout->addLayout(mail);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    layout->addLayout(tag);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(tableText(IDS_CLOSE), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(kDialogCancel); });
    layout->addWidget(buttons);
    // The dialog takes the size its contents ask for, so longer translations widen it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TRMADetailsViewDlg::close() { done(kDialogCancel); }

void MailDetailsDialogs::showDetails(const MailDetails& details) {
    TRMADetailsViewDlg dialog(details);
    dialog.DoModal();
}
