// "View Details" shows the six texts of a mail as plain text, each in its row.
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ScopedUserLanguages.h"
#include "LayoutCheck.h"
#include "Outlook Addin/details/TRMADetailsViewDlg.h"
#include "Outlook Addin/strings/OutlookStringTable.h"
#include "WidgetTestSupport.h"
#include "services/DialogIds.h"

namespace {

TEST(DetailsViewTest, ShowsTheSixTextsAndCloses) {
    // The sender contains markup that has to appear as typed, and the empty date still has its
    // row.
    const MailDetails details{u"Ann <b>", u"Bob...", u"Report", u"", u"Trimora Desktop (v9.1.4)", u" - "};
    TRMADetailsViewDlg dialog(details);
    EXPECT_EQ(dialog.windowTitle(), u"View Details"_qs);
    const std::u16string* texts[] = {&details.sender, &details.recipients, &details.subject,
                                     &details.date, &details.optimizedBy, &details.lastOptimized};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(dialog.value(row)->text().toStdU16String(), *texts[row]);
        EXPECT_EQ(dialog.value(row)->textFormat(), Qt::PlainText);
    }
    // Arranged before DoModal(), which returns only when the dialog is closed. The click on the
    // button is what ends it.
    whenModal([](QWidget& window) {
        screenshot(window, "outlook-details");
        findByText<QPushButton>(window, u"Close"_qs)->click();
    });
    EXPECT_EQ(dialog.DoModal(), kDialogCancel);
}

// In the user's language: German labels and button.
TEST(DetailsViewTest, InTheUsersLanguage) {
    // In place before the dialog is built, because the constructor looks up the labels, and kept
    // until the test ends.
    const trmtest::ScopedUserLanguages german({"de_DE.UTF-8"});
    TRMADetailsViewDlg dialog(MailDetails{});
    for (const char16_t* label : {u"Von:", u"An:", u"Betreff:", u"Datum:", u"Optimiert von:"})
        EXPECT_NE(findByText<QLabel>(dialog, QString::fromUtf16(label)), nullptr) << QString::fromUtf16(label).toStdString();
    EXPECT_NE(findByText<QPushButton>(dialog, u"Schließen"_qs), nullptr);
}

TEST(DetailsViewTest, NoTextIsCutInAnyLanguage) {
    forEachLanguageOf(outlookStrings(), [](const std::string& code) {
        // Built anew for each language, as a dialog keeps the texts it was constructed with.
        TRMADetailsViewDlg dialog(MailDetails{u"Ann", u"Bob", u"Report", u"", u"Trimora Desktop (v9.1.4)", u" - "});
        whenModal([&](QWidget& window) {
            expectTextsFit(window, code, "outlook-details");
            // Ends the modal loop; without it the DoModal() below would not return and the next
            // language would never be reached.
            dialog.reject();
        });
        dialog.DoModal();
    });
}

} // namespace
