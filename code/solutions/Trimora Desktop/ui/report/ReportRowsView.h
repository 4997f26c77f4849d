// One section of a report control, the rows or the totals: draws the program's selection (a
// filled row with lines, in the selection's colours while the list has the focus and in greys
// without it), a focus mark while it has the focus and nothing is selected, the empty list's
// drop picture and hint, and takes clicks on links.
#pragma once

#include <QTreeView>

class CTRMReportControl;

class ReportRowsView : public QTreeView {
public:
    ReportRowsView(CTRMReportControl& control, bool totals);

    // Room kept free on the right (the rows' scroll bar beside the totals).
    void setRightMargin(int width) { setViewportMargins(0, 0, width, 0); }
    // The cell's drawing options, as the view gives them to the paint manager.
    QStyleOptionViewItem cellOption(const QModelIndex& index) const;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void drawEmptyList();
    void drawFocusMark();
    bool onLink(QPoint point) const;

    CTRMReportControl& control_;
    bool totals_;
};
