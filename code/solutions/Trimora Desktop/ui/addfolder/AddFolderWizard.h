// "Add Folders": the three-page wizard of the main window's Add Folders command. The user ticks
// folders, the scanner walks them on a worker thread while the scanning page shows, and the
// user keeps the file kinds wanted. Cancel (also during the scan, which is stopped and waited
// for first) adds nothing.
//
// The main window's command is runAddFolderWizard(workflow, this); when it answers more than 0,
// the main window refills its list, recalculates its columns and updates its command states.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/dialogs/CRMAwarePropertySheet.h"

class FileTypesPagePresenter;
class FileTypesPageView;
class FoldersPagePresenter;
class FoldersPageView;
class ITRMWorkflow;
class Scanner;
class ScanningPagePresenter;
class ScanningPageView;

class AddFolderWizard : public CRMAwarePropertySheet {
public:
    // listedRows: the files the main list holds already.
    AddFolderWizard(std::size_t listedRows, QWidget* parent);
    // Stops a scan that still runs and waits for it.
    ~AddFolderWizard() override;

    // After the wizard closed: the files chosen that fit the list, in the order chosen.
    std::vector<std::u16string> filesToAdd() const;

    FoldersPageView& foldersPage() const { return *foldersView_; }
    FileTypesPageView& fileTypesPage() const { return *fileTypesView_; }

protected:
    void onSetActive(int index) override;
    int onWizardBack(int index) override;
    bool onWizardFinish() override;
    void onCancel() override;

private:
    FoldersPageView* foldersView_;
    ScanningPageView* scanningView_;
    FileTypesPageView* fileTypesView_;
    std::shared_ptr<FoldersPagePresenter> folders_;
    std::shared_ptr<Scanner> scanner_;
    std::shared_ptr<ScanningPagePresenter> scanning_;
    std::shared_ptr<FileTypesPagePresenter> fileTypes_;
};

// Runs the wizard over the workflow's file list and adds the files chosen (no subfolder
// warning, a wait cursor while they are added). Returns the number of files added.
int runAddFolderWizard(ITRMWorkflow& workflow, QWidget* parent);
