/*
 * Gives the wizard tests their steps and readings: folders are ticked through the tree's model,
 * and the file count is read from the label on the page. The count is meaningful only after
 * waitForFileTypes has answered true, as the scan's end reaches the wizard through the event loop.
 */
#include "AddFolderTestSupport.h"

#include <chrono>

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include "ui/addfolder/FileTypesPageView.h"
#include "ui/addfolder/FolderTree.h"
#include "ui/addfolder/FolderTreeModel.h"
#include "ui/addfolder/FoldersPageView.h"

AddFolderWizard& asWizard(QWidget& modal) {
    auto* wizard = dynamic_cast<AddFolderWizard*>(&modal);
    EXPECT_NE(wizard, nullptr);
    return *wizard;
}

void tick(AddFolderWizard& wizard, const std::filesystem::path& folder) {
    FolderTreeModel& model = wizard.foldersPage().tree().folderModel();
    // Writes Checked each time, also where a user's click would clear the box: the wizard test
    // clears a subfolder of a ticked folder with this same call.
    model.setData(model.index(QString::fromStdString(folder.string())), Qt::Checked, Qt::CheckStateRole);
}

// Runs the event loop until the scan's end moved the wizard to the file-types page.
bool waitForFileTypes(AddFolderWizard& wizard) {
    // A scan that never ends gives false after a minute instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (wizard.activeIndex() != 2 && std::chrono::steady_clock::now() < deadline)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return wizard.activeIndex() == 2;
}

// Empty when no label on the page starts with these words, so a comparison with the expected text
// fails.
QString countText(AddFolderWizard& wizard) {
    for (QLabel* label : wizard.fileTypesPage().findChildren<QLabel*>()) {
        if (label->text().startsWith(u"Files selected"_qs))
            return label->text();
    }
    return {};
}
