// "View Details": who sent a mail to whom and when, and who optimised it when.
#pragma once

#include "Outlook Addin/details/IMailDetailsView.h"
#include "ui/dialogs/CRMAwareDialog.h"

class QLabel;

class TRMADetailsViewDlg : public CRMAwareDialog {
public:
    explicit TRMADetailsViewDlg(const MailDetails& details);
    // The end of the session closes it as "Close" does.
    void close() override;

    // The six value fields in the order of MailDetails, for the tests.
    QLabel* value(int row) const { return values_[row]; }

private:
    QLabel* values_[6] = {};
};

// Shows the dialog for the ribbon's "View Trimora Details".
class MailDetailsDialogs : public IMailDetailsView {
public:
    void showDetails(const MailDetails& details) override;
};
