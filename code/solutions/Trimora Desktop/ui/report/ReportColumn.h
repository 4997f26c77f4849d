// A column of a report control: which cell of each row it shows, its caption and alignment.
#pragma once

#include <QRect>
#include <QString>

struct ReportColumn {
    int itemIndex = 0;
    QString caption;
    int alignment = 0; // ReportAlignment flags of its cells and caption
};

// The header's data role that gives a column's ReportAlignment flags.
inline constexpr int kReportAlignmentRole = Qt::UserRole;

// Qt's alignment of ReportAlignment flags.
Qt::Alignment qtAlignment(int alignment);
// Where a caption or cell text of the column goes in its rectangle: left-aligned 5 pixels in (in
// the first column at start), right-aligned 5 pixels before the right edge (in the last column
// start pixels before it), centred as it is.
QRect alignedTextRect(QRect rect, int alignment, int column, int columnCount, int start);
