/*
 * Paints a section in layers: the selection's fill and lines lie under the cells that QTreeView
 * draws, and the focus mark or the empty list's picture and hint go over the finished view.
 * Colours, link positions and the focus state come from the control and its paint manager, so this
 * class keeps only which section it is. Mouse handlers find links through the same cell options,
 * and a left release on one is handed to the control. The totals section has no selection, focus
 * or scroll bars of its own.
 */
#include "ui/report/ReportRowsView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "ui/HighContrast.h"
#include "ui/TableText.h"
#include "ui/report/CTRMCustomReportPaintManager.h"
#include "ui/report/CTRMReportControl.h"

namespace {
constexpr qreal kPictureTop = 0.3; // of the list's height
constexpr int kFrameWidth = 2;
} // namespace

ReportRowsView::ReportRowsView(CTRMReportControl& control, bool totals) : control_(control), totals_(totals) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(false);
    setSelectionBehavior(SelectRows);
    setSelectionMode(totals ? NoSelection : ExtendedSelection);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, moves arrive only while a button is held and the cursor would not change
    // over a link.
    setMouseTracking(true);
    if (totals) {
        setFocusPolicy(Qt::NoFocus);
        setHeaderHidden(true);
        header()->setStretchLastSection(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

// The rectangle is in viewport coordinates, the same as mouse positions, so a point can be tested
// against it directly.
QStyleOptionViewItem ReportRowsView::cellOption(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.index = index;
    return option;
}

void ReportRowsView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!totals_ && selectionModel()->isRowSelected(index.row(), {})) {
        // Starts at 0 and takes the viewport's width, so the selection fills the whole line even
        // when the columns are narrower or scrolled sideways.
        const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
        const bool focused = control_.hasFocusWithin();
        const QColor fill = control_.paintManager().selectionFill(control_.palette(), focused);
        const QColor border = control_.paintManager().selectionBorder(focused);
        painter->fillRect(row, fill);
        painter->fillRect(QRect(row.left(), row.top(), row.width(), 1), border);
        // Neighbouring selected rows share one line. With rows 3 and 4 selected, row 3 ends in the
        // fill colour and row 4's top line divides them; row 4 gets a bottom line if row 5 is not
        // selected.
        const bool nextSelected = index.row() + 1 < model()->rowCount() && selectionModel()->isRowSelected(index.row() + 1, {});
        painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), nextSelected ? fill : border);
    }
    // Comes after the fills, which would otherwise cover the cells.
    QTreeView::drawRow(painter, option, index);
}

void ReportRowsView::paintEvent(QPaintEvent* event) {
    // The base class paints first so that the marks below end up on top of its background.
    QTreeView::paintEvent(event);
    if (!totals_ && model() && model()->rowCount() == 0 && !control_.dropPicture().isNull())
        drawEmptyList();
    if (!totals_ && hasFocus() && selectionModel() && !selectionModel()->hasSelection())
        drawFocusMark();
}

// With the focus and nothing selected (after Delete, or reached by Tab) the list still shows that
// the keys act on it: a frame around the current row, or around the whole list without one.
void ReportRowsView::drawFocusMark() {
    QRect frame = viewport()->rect();
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        const QRect cell = visualRect(current);
        frame = QRect(0, cell.top(), viewport()->width(), cell.height());
    }
    QPainter painter(viewport());
    painter.setPen(QPen(toQColor(kSelectionBorder), 1));
    painter.setBrush(Qt::NoBrush);
    // A one pixel outline reaches one pixel beyond the rectangle's width and height, so it is
    // shrunk to keep the right and bottom edges visible.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

void ReportRowsView::drawEmptyList() {
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    if (control_.paintManager().dragOver()) {
        painter.setPen(QPen(toQColor(kSelectionBorder), kFrameWidth));
        painter.setBrush(toQColor(kSelectionFill));
        // The pen is centred on the outline; moving it in by half its width, here 1 pixel, keeps
        // the whole frame inside the viewport.
        painter.drawRect(area.adjusted(kFrameWidth / 2, kFrameWidth / 2, -kFrameWidth / 2, -kFrameWidth / 2));
    }
    const QImage& picture = control_.dropPicture();
    // The device-independent size keeps the layout right on scaled screens. A 200 x 100 picture in
    // a 600 x 400 area goes to x 200, y 120, and the hint's box starts one text line below y 220.
    const QSizeF size = picture.deviceIndependentSize();
    const QPointF at((area.width() - size.width()) / 2, area.height() * kPictureTop);
    painter.drawImage(at, picture);

    const QString hint = tableText(IDS_DROP_FILES_HINT);
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(hint);
    const QRect box((area.width() - width) / 2, qRound(at.y() + size.height()) + metrics.height(), width, metrics.height());
    painter.setPen(highContrast(palette()) ? palette().color(QPalette::PlaceholderText) : toQColor(kEmptyListHint));
    painter.setFont(font());
    painter.drawText(box, Qt::AlignHCenter | Qt::TextDontClip | Qt::TextSingleLine, hint);
}

bool ReportRowsView::onLink(QPoint point) const {
    const QModelIndex index = indexAt(point);
    // A result of 0 or more is a hit, so the first link counts too.
    return index.isValid() && control_.paintManager().linkAt(cellOption(index), index, point) >= 0;
}

void ReportRowsView::mouseMoveEvent(QMouseEvent* event) {
    if (onLink(event->position().toPoint()))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QTreeView::mouseMoveEvent(event);
}

void ReportRowsView::mouseReleaseEvent(QMouseEvent* event) {
    // The base class goes first, so its clicked signal is sent before the link is followed. The
    // cell is looked up afterwards, in the rows as they then are.
    QTreeView::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton && onLink(point))
        control_.clickLink(indexAt(point));
}

void ReportRowsView::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    // Focus changes the colours of all selected rows and the focus mark, so the whole viewport is
    // repainted.
    viewport()->update();
}

void ReportRowsView::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    viewport()->update();
}
