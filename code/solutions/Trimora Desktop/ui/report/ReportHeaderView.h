// The column header of a report control: captions placed as the rows' cells are (the first
// column's at the positioner's start, others 5 pixels in from the side they are aligned to).
#pragma once

#include <QHeaderView>

class CTRMReportControl;

class ReportHeaderView : public QHeaderView {
public:
    explicit ReportHeaderView(CTRMReportControl& control);

    // The width the section's caption is drawn in (wider captions are elided).
    int captionRoom(int logicalIndex) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    CTRMReportControl& control_;
};
