// The list of the main window and of the results dialog: rows of ReportRecords under a column
// header that shows only while there are rows, with a totals section below them that does not
// scroll or sort, and on an empty list a drop picture with a hint. Rows sort by the column whose
// header is clicked; a click on a link in a row calls the row's onHyperlinkClick. The dialog
// that holds the control tells it where the first column's content begins
// (IReportTextPositioner). The rows are drawn again whenever a thumbnail of their files' icon
// caches arrives. User-interface thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QTreeView>
#include <QWidget>

#include "lists/IDragDropListener.h"
#include "lists/IReportControl.h"
#include "lists/IReportTextPositioner.h"
#include "lists/ReportRecord.h"
#include "ui/report/ReportColumn.h"
#include "ui/report/ReportModel.h"
#include "workflow/filelist/FileToOptimize.h"

class CTRMCustomReportPaintManager;
class FileIconCache;
class ReportRowsView;

class CTRMReportControl : public QWidget, public IDragDropListener, public IReportControl {
public:
    explicit CTRMReportControl(QWidget* parent = nullptr);
    ~CTRMReportControl() override;

    // Not owned; without one the first column's content begins 5 pixels in.
    void setTextPositioner(const IReportTextPositioner* positioner) { positioner_ = positioner; }
    int textStart() const;
    // Shown, centred, on an empty list; a null image shows nothing there.
    void setDropPicture(QImage picture);

    // Sets the list up: the totals section shown, no grid lines, the program's selection and
    // cell drawing. Once, after the columns were added.
    void installPaintManager();
    // A column showing cell itemIndex of each row; hidden until the first row is appended.
    void addColumn(int itemIndex, const std::u16string& caption, int width, int alignment);
    int columnCount() const { return static_cast<int>(columns_.size()); }
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    // The width the user last gave the column with the mouse; none while the user has not.
    std::optional<int> userColumnWidth(int column) const;
    // The width of the widest caption in the column (totals measured bold); 0 outside the columns.
    int fitColumns(int column) const;
    // The width the column needs to show its header caption whole where the header places it
    // (alignedTextRect); 0 outside the columns.
    int fitCaption(int column) const;

    // Adds the row; with select it becomes the only selected row and is scrolled to.
    void appendRecord(std::unique_ptr<ReportRecord> record, bool select);
    void removeRecord(const ReportRecord* record);
    void removeAllRecords();
    int recordCount() const override;
    ReportRecord* record(int row) const;
    // The totals rows, below the rows.
    void addFooterRecord(std::unique_ptr<ReportRecord> record);
    void showFooterRows(bool show);
    // Draws every row again (after a row's texts changed).
    void redraw();

    // The selected rows in the order they were selected.
    std::vector<ReportRecord*> selectedRows() const;
    // The file entries of the selected result rows; other rows are skipped.
    std::vector<std::shared_ptr<FileToOptimize>> selectedRecords() const;

    // A drag over the list: its background takes the selection colour (framed on an empty list).
    void dragEntered(bool accepted) override;
    void dragEnded() override;

    // The rows' view (selection, clicks, double clicks, context menus, focus).
    QTreeView& rowsView() const;
    QTreeView& footerView() const;

    // For the paint manager and the views.
    const ReportModel& modelOf(const QModelIndex& index) const;
    bool isTotalsIndex(const QModelIndex& index) const;
    CTRMCustomReportPaintManager& paintManager() const { return *paintManager_; }
    const QImage& dropPicture() const { return dropPicture_; }
    bool hasFocusWithin() const;
    void clickLink(const QModelIndex& index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateSections();
    // Draws again when a thumbnail arrives in a cache the record's pictures come from.
    void listenForPictures(const ReportRecord& record);

    std::vector<ReportColumn> columns_;
    std::unique_ptr<CTRMCustomReportPaintManager> paintManager_;
    ReportModel rowsModel_;
    ReportModel totalsModel_;
    ReportRowsView* rows_;
    ReportRowsView* totals_;
    const IReportTextPositioner* positioner_ = nullptr;
    QImage dropPicture_;
    bool footerShown_ = false;
    std::map<const FileIconCache*, std::shared_ptr<void>> pictureListeners_;
    std::map<int, int> userWidths_;
};
