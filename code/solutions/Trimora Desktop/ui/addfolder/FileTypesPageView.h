// The wizard's last page: "Choose which files to include:" with one box per file kind, the count
// of the files chosen, and the warning with its "Why is there a limit?" link when they would pass
// the limit of files per run.
#pragma once

#include <array>

#include <QWidget>

#include "addfolder/IFileTypesPageView.h"

class CRMAwarePropertySheet;
class QCheckBox;
class QLabel;

class FileTypesPageView : public QWidget, public IFileTypesPageView {
public:
    explicit FileTypesPageView(CRMAwarePropertySheet& sheet);

    void setEvents(IFileTypesPageViewEvents& events);
    // The page became the active one: the sheet's Finish reads "Add".
    void activate();

    std::vector<int> selectedKinds() const override;
    void setFinishEnabled(bool enabled) override;
    void showCounts(const std::map<int, std::size_t>& counts) override;
    void clearCounts() override;
    void setCountText(const std::u16string& text) override;
    void setWarningText(const std::u16string& text) override;
    void showWarning(bool shown) override;

    QCheckBox* box(int kind) const;

private:
    struct Box {
        int kind;
        QString caption;
        QCheckBox* box;
    };

    CRMAwarePropertySheet& sheet_;
    // In the order of the result: PowerPoint, Word, Excel, JPEG, PDF, PNG, TIFF.
    std::array<Box, 7> boxes_;
    QLabel* countText_;
    QLabel* warningIcon_;
    QLabel* warningText_;
    QLabel* link_;
};
