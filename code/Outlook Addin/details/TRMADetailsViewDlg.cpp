#include "Outlook Addin/details/TRMADetailsViewDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/DialogIds.h"

TRMADetailsViewDlg::TRMADetailsViewDlg(const MailDetails& details) : CRMAwareDialog(nullptr) {
    setWindowTitle(u"View Details"_qs);
    auto* layout = new QVBoxLayout(this);
    auto* mail = new QFormLayout;
    auto* tag = new QFormLayout;
    const std::pair<QFormLayout*, const char16_t*> rows[6] = {{mail, u"From:"},         {mail, u"To:"},
                                                              {mail, u"Subject:"},      {mail, u"Date:"},
                                                              {tag, u"Optimized by:"}, {tag, u"Last optimized:"}};
    const std::u16string* texts[6] = {&details.sender, &details.recipients,  &details.subject,
                                      &details.date,   &details.optimizedBy, &details.lastOptimized};
    for (int row = 0; row < 6; ++row) {
        values_[row] = new QLabel(QString::fromStdU16String(*texts[row]));
        values_[row]->setTextFormat(Qt::PlainText);
        rows[row].first->addRow(QString::fromUtf16(rows[row].second), values_[row]);
    }
    layout->addLayout(mail);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    layout->addLayout(tag);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(u"Close"_qs, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(kDialogCancel); });
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TRMADetailsViewDlg::close() { done(kDialogCancel); }

void MailDetailsDialogs::showDetails(const MailDetails& details) {
    TRMADetailsViewDlg dialog(details);
    dialog.DoModal();
}
