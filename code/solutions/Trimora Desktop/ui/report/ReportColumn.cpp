/*
 * Turns ReportAlignment flags into a Qt alignment and into the rectangle a text is drawn in;
 * centre wins over right, and left is what remains when neither flag is set.
 */
#include "ui/report/ReportColumn.h"

#include "lists/ReportRecordItem.h"

namespace {
constexpr int kEdgeShift = 5;
}

Qt::Alignment qtAlignment(int alignment) {
    Qt::Alignment result = Qt::AlignLeft;
    if (alignment & ReportAlignCenter)
        result = Qt::AlignHCenter;
    else if (alignment & ReportAlignRight)
        result = Qt::AlignRight;
    return result | ((alignment & ReportAlignVCenter) ? Qt::AlignVCenter : Qt::AlignTop);
}

// A right-aligned rectangle with right() at 99 ends at 79 in the last column for a start of 20.
QRect alignedTextRect(QRect rect, int alignment, int column, int columnCount, int start) {
    if (alignment & ReportAlignCenter)
        return rect;
    if (alignment & ReportAlignRight)
        rect.setRight(rect.right() - (column == columnCount - 1 ? start : kEdgeShift));
    else
        rect.setLeft(rect.left() + (column == 0 ? start : kEdgeShift));
    return rect;
}
