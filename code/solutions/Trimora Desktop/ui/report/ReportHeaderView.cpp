/*
 * Lets the style draw each header section without its text, then draws the caption itself in the
 * rectangle alignedTextRect gives. captionRoom measures that same rectangle, so what it reports
 * and what is painted agree as long as both take the alignment from the model and the start from
 * the control. The mouse handlers set a flag while the base class resizes sections, which tells a
 * listener whether the user or the program did it.
 */
#include "ui/report/ReportHeaderView.h"

#include <QPainter>
#include <QScopedValueRollback>

#include "lists/ReportRecordItem.h"
#include "ui/report/CTRMReportControl.h"
#include "ui/report/ReportColumn.h"

ReportHeaderView::ReportHeaderView(CTRMReportControl& control) : QHeaderView(Qt::Horizontal), control_(control) {
    setSectionsClickable(true);
    setSortIndicatorShown(true);
    setStretchLastSection(false);
    setHighlightSections(false);
}

int ReportHeaderView::captionRoom(int logicalIndex) const {
    const int alignment = model()->headerData(logicalIndex, Qt::Horizontal, kReportAlignmentRole).toInt();
    const QRect section(0, 0, sectionSize(logicalIndex), height());
    return alignedTextRect(section, alignment, logicalIndex, count(), control_.textStart()).width();
}

void ReportHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QStyleOptionHeader option;
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    const QString caption = option.text;
    // Emptied so that the style draws no caption of its own under the one painted below.
    option.text.clear();
    // The style may leave the painter clipped to nothing.
    painter->save();
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();

    const int alignment = model()->headerData(logicalIndex, Qt::Horizontal, kReportAlignmentRole).toInt();
    const QRect text = alignedTextRect(rect, alignment, logicalIndex, count(), control_.textStart());
    // The vertical centre flag is added because qtAlignment gives the top without it.
    const int flags = static_cast<int>(qtAlignment(alignment | ReportAlignVCenter)) | Qt::TextSingleLine;
    painter->save();
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(text, flags, fontMetrics().elidedText(caption, Qt::ElideRight, text.width()));
    painter->restore();
}

void ReportHeaderView::mouseMoveEvent(QMouseEvent* event) {
    // The base class emits sectionResized inside this call, so its direct slots see the flag set;
    // the rollback puts the old value back on leaving.
    const QScopedValueRollback user(byUser_, true);
    QHeaderView::mouseMoveEvent(event);
}

void ReportHeaderView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QScopedValueRollback user(byUser_, true);
    QHeaderView::mouseDoubleClickEvent(event);
}
