// Driving the add-folder wizard in widget tests as a user would.
#pragma once

#include <filesystem>

#include <QString>
#include <QWidget>

#include "ui/addfolder/AddFolderWizard.h"

// The modal window of a whenModal step as the wizard.
AddFolderWizard& asWizard(QWidget& modal);
// A click on the folder's box in the tree.
void tick(AddFolderWizard& wizard, const std::filesystem::path& folder);
// Runs the event loop until the scan's end moved the wizard to the file-types page.
bool waitForFileTypes(AddFolderWizard& wizard);
// The file-types page's "Files selected: ..." text.
QString countText(AddFolderWizard& wizard);
