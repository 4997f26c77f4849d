// The column header of a report control: captions placed as the rows' cells are (the first
// column's at the positioner's start, others 5 pixels in from the side they are aligned to).
// The user sizes a column by dragging its right divider (a double click fits it to its cells).
#pragma once

#include <QHeaderView>

class CTRMReportControl;

class ReportHeaderView : public QHeaderView {
public:
    explicit ReportHeaderView(CTRMReportControl& control);

    // The width the section's caption is drawn in (wider captions are elided).
    int captionRoom(int logicalIndex) const;
    // While the user drags a divider or double-clicks one: the sections resized now are the user's.
    bool resizingByUser() const { return byUser_; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CTRMReportControl& control_;
    bool byUser_ = false;
};
