/*
 * Draws the cells of the report list and answers questions about what was drawn: the text as
 * shown, whether it was cut, and which link lies under a point. Cells are either a single caption
 * or two lines with links in the second. paint, shownText and linkAt all take their geometry from
 * the same helpers, textRect and layOutTwoLines, so tooltips and clicks agree with the picture.
 * Background and selection colours are only supplied here; paint itself fills neither.
 */
#include "ui/report/CTRMCustomReportPaintManager.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "lists/items/CTRMReportRecordItemMultilineText.h"
#include "lists/items/CTRMReportRecordItemReduction.h"
#include "lists/records/CTRMOrigFileRecord.h"
#include "ui/CDCStringRectFit.h"
#include "ui/HighContrast.h"
#include "ui/icons/ProgramIcons.h"
#include "ui/report/CTRMReportControl.h"
#include "ui/report/FileImagePainter.h"
#include "workflow/common/Ellipsize.h"

namespace {

constexpr int kMinimumRowHeight = 42;
constexpr int kEdgeShift = 5;   // texts keep this far from a cell's edges and top
constexpr int kStatusIconSide = 16;

// The text shortened with "..." in its middle until it fits the width.
QString fitInMiddle(const std::u16string& text, const QFont& font, int width) {
    // The rectangle's height of 0 is just a filler; the text is to be shortened by width.
    const CDCStringRectFitTest fit{QFontMetrics(font)};
    return QString::fromStdU16String(ellipsizeToFit(text, TextRectangle{0, 0, width, 0}, fit));
}

// A file's name loses its middle, any other caption its end.
QString fittedCaption(const ReportRecordItem& item, bool fileRow, const QFont& font, int width) {
    // The end of a file name holds its extension, so the cut goes in the middle there.
    if (fileRow)
        return fitInMiddle(item.caption(), font, width);
    return QFontMetrics(font).elidedText(QString::fromStdU16String(item.caption()), Qt::ElideRight, width);
}

// The cast gives null for records of any other kind, so those count as ordinary rows.
bool isFileRow(const ReportModel& model, const QModelIndex& index) {
    return dynamic_cast<const CTRMOrigFileRecord*>(model.record(index.row())) != nullptr;
}

// Uses the active colours even when the window has no focus, and the normal text colour even for
// selected rows, as the selection fill is a light tint and not the usual highlight.
QColor textColour(const QStyleOptionViewItem& option) {
    return option.palette.color(option.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled,
                                QPalette::Text);
}

} // namespace

QColor toQColor(ReportColor colour) { return QColor(colour.red, colour.green, colour.blue); }

CTRMCustomReportPaintManager::CTRMCustomReportPaintManager(CTRMReportControl& control) : control_(control) {}

// Room for two lines plus 5 pixels above and below, but at least 42. A font height of 15 gives 40
// and so 42; a height of 20 gives 50.
int CTRMCustomReportPaintManager::rowHeight(const QFont& font) {
    return std::max(kMinimumRowHeight, 2 * QFontMetrics(font).height() + 10);
}

// The width is that of the display text in the cell's own font, bold for totals; the picture and
// its offset are not included.
QSize CTRMCustomReportPaintManager::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QFont font = cellFont(option, index);
    return {QFontMetrics(font).horizontalAdvance(index.data().toString()), rowHeight(font)};
}

// While something is dragged over the list, the whole background takes the selection tint.
QColor CTRMCustomReportPaintManager::backgroundColour(const QPalette& palette) const {
    return dragOver_ ? toQColor(kSelectionFill) : palette.color(QPalette::Base);
}

// In high contrast the palette's highlight colour is used instead of the fixed tints, so the
// user's colour scheme is respected.
QColor CTRMCustomReportPaintManager::selectionFill(const QPalette& palette, bool focused) const {
    if (highContrast(palette))
        return palette.color(focused ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    return toQColor(focused ? kSelectionFill : kUnfocusedSelectionFill);
}

QColor CTRMCustomReportPaintManager::selectionBorder(bool focused) const {
    return toQColor(focused ? kSelectionBorder : kUnfocusedSelectionBorder);
}

QFont CTRMCustomReportPaintManager::cellFont(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QFont font = option.font;
    if (control_.isTotalsIndex(index))
        font.setBold(true);
    return font;
}

// Where a single caption is drawn. Pictured items in the first column start to the right of the
// picture; all others follow the column's alignment.
QRect CTRMCustomReportPaintManager::textRect(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ReportModel& model = control_.modelOf(index);
    const int alignment = model.alignment(index);
    QRect rect = option.rect;
    if (index.column() == 0 && dynamic_cast<const CTRMReportRecordItemImageAndText*>(model.item(index)))
        rect.setLeft(textLeft(option));
    else
        rect = alignedTextRect(rect, alignment, index.column(), control_.columnCount(), control_.textStart());
    // Centred text needs no shift, as the painter places it in the middle of the rectangle.
    if (!(alignment & ReportAlignVCenter))
        rect.setTop(rect.top() + kEdgeShift);
    // Widens the rectangle slightly: with a cell top of 100, text that is not centred starts at
    // 100 + 5 - 1 = 104.
    return rect.adjusted(-2, -1, 2, 0);
}

int CTRMCustomReportPaintManager::textLeft(const QStyleOptionViewItem& option) const {
    return option.rect.left() + control_.textStart() + kFileImageTextOffset;
}

// Computes fonts, rectangles, shortened text and link areas of a two-line cell without painting,
// so that drawing and hit testing share one result.
CTRMCustomReportPaintManager::TwoLines CTRMCustomReportPaintManager::layOutTwoLines(
    const QStyleOptionViewItem& option, const QModelIndex& index, const CTRMReportRecordItemMultilineText& item) const {
    TwoLines lines;
    lines.font = cellFont(option, index);
    lines.firstFont = lines.font;
    if (item.boldFirstLine())
        lines.firstFont.setBold(true);
    const QFontMetrics metrics(lines.font);
    const int left = textLeft(option);
    // A column narrower than the picture and its offset would give a negative width, hence the
    // limit of 0.
    const int width = std::max(0, option.rect.right() - left);
    const int top = option.rect.top() + kEdgeShift;
    lines.firstRect = QRect(left, top, width, metrics.height());
    // Half the height without the two margins is the distance between the lines: (42 - 10) / 2 =
    // 16 pixels. As rowHeight allows for two font heights, the lines do not overlap.
    lines.secondRect = lines.firstRect.translated(0, (option.rect.height() - 10) / 2);
    // A status longer than the cell ends in "..." (the tooltip has it whole); a link keeps to
    // what is shown of it.
    const QString whole = QString::fromStdU16String(item.secondLine());
    lines.second = metrics.elidedText(whole, Qt::ElideRight, width);
    // Counts the characters that remain of the original text; a shortened one loses one more for
    // the ellipsis at its end. If 20 characters are shown, 19 are kept.
    const int kept = lines.second == whole ? static_cast<int>(whole.size()) : std::max(0, static_cast<int>(lines.second.size()) - 1);
    for (ReportLink link : item.shownLinks()) {
        // With 19 kept, a link at 15 of length 10 shrinks to 4, while one at 25 gets a length of
        // -6 and is dropped below.
        link.length = std::min(link.length, kept - link.start);
        if (link.length > 0)
            lines.links.push_back(link);
    }
    for (const ReportLink& link : lines.links) {
        // The width of the text before the link gives its left edge, measured on the shortened
        // text because that is what is drawn.
        const int before = metrics.horizontalAdvance(lines.second.left(link.start));
        lines.linkRects.emplace_back(left + before, lines.secondRect.top(),
                                     metrics.horizontalAdvance(lines.second.mid(link.start, link.length)),
                                     metrics.height());
    }
    return lines;
}

QString CTRMCustomReportPaintManager::fittedFirstLine(const TwoLines& lines,
                                                     const CTRMReportRecordItemMultilineText& item) const {
    const QString first = fitInMiddle(item.firstLine(), lines.firstFont, lines.firstRect.width());
    // A second pass for very narrow cells, where the text cut in its middle may still be too wide;
    // a text that fits comes back unchanged.
    return QFontMetrics(lines.firstFont).elidedText(first, Qt::ElideRight, lines.firstRect.width());
}

void CTRMCustomReportPaintManager::drawTwoLines(QPainter& painter, const TwoLines& lines,
                                                const QStyleOptionViewItem& option,
                                                const CTRMReportRecordItemMultilineText& item) const {
    painter.setFont(lines.firstFont);
    painter.setPen(textColour(option));
    painter.drawText(lines.firstRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, fittedFirstLine(lines, item));
    // The second line in pieces: plain text, and each link underlined in the link colour.
    const QString& second = lines.second;
    QFont linkFont = lines.font;
    linkFont.setUnderline(true);
    // Keeps the pieces inside the cell. The clip, font and pen are left changed, and paint undoes
    // them with restore.
    painter.setClipRect(option.rect);
    int x = lines.secondRect.left();
    // Draws the characters from from up to but not including to, and moves x on by their width, so
    // pieces must be drawn from left to right. Empty pieces, such as the one before a link at
    // position 0, are skipped.
    auto drawPiece = [&](int from, int to, bool link) {
        if (to <= from)
            return;
        const QString piece = second.mid(from, to - from);
        painter.setFont(link ? linkFont : lines.font);
        painter.setPen(link ? option.palette.color(QPalette::Link) : textColour(option));
        painter.drawText(QRect(x, lines.secondRect.top(), std::max(0, lines.secondRect.right() - x), lines.secondRect.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, piece);
        x += QFontMetrics(painter.font()).horizontalAdvance(piece);
    };
    // For 30 characters with a link at 10 of length 5 the pieces are 0 to 10, 10 to 15 and 15 to
    // 30. The links have to be in ascending order without overlap, or text would be drawn twice.
    int at = 0;
    for (const ReportLink& link : lines.links) {
        drawPiece(at, link.start, false);
        drawPiece(link.start, link.start + link.length, true);
        at = link.start + link.length;
    }
    drawPiece(at, static_cast<int>(second.size()), false);
}

void CTRMCustomReportPaintManager::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    const ReportModel& model = control_.modelOf(index);
    const ReportRecordItem* item = model.item(index);
    // Leaves before save, so nothing has to be restored; every later way out must call restore.
    if (!item)
        return;
    painter->save();
    // The picture belongs to the first column only and is drawn before the text for both kinds of
    // cell. An item without an icon source passes a null picture.
    if (const auto* pictured = dynamic_cast<const CTRMReportRecordItemImageAndText*>(item); pictured && index.column() == 0)
        drawFileImage(*painter, pictured->iconSource() ? pictured->iconSource()->picture() : nullptr,
                      option.rect.left() + control_.textStart(), option.rect);

    if (const auto* twoLines = dynamic_cast<const CTRMReportRecordItemMultilineText*>(item)) {
        drawTwoLines(*painter, layOutTwoLines(option, index, *twoLines), option, *twoLines);
        painter->restore();
        return;
    }
    const QRect text = textRect(option, index);
    const QFont font = cellFont(option, index);
    painter->setFont(font);
    painter->setPen(textColour(option));
    const Qt::Alignment alignment = qtAlignment(model.alignment(index));
    painter->drawText(text, static_cast<int>(alignment) | Qt::TextSingleLine,
                      fittedCaption(*item, isFileRow(model, index), font, text.width()));

    // A reduction item with an icon id of 0 has no status icon. Otherwise the icon is requested at
    // the device's pixel ratio, so it stays sharp on scaled screens.
    if (const auto* reduction = dynamic_cast<const CTRMReportRecordItemReduction*>(item); reduction && reduction->iconId()) {
        const QPixmap icon = programIcon(reduction->iconId(), kStatusIconSide, painter->device()->devicePixelRatioF());
        // Centred across the cell: with a left edge of 100 and a width of 80 the centre is 139,
        // and the icon starts at 139 - 8 = 131.
        if (!icon.isNull())
            painter->drawPixmap(option.rect.center().x() - kStatusIconSide / 2, text.top() + 1, icon);
    }
    painter->restore();
}

// Repeats the shortening that paint does, so the result is exactly what the cell displays; a
// missing item gives an empty string.
QString CTRMCustomReportPaintManager::shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ReportModel& model = control_.modelOf(index);
    const ReportRecordItem* item = model.item(index);
    if (!item)
        return {};
    if (const auto* twoLines = dynamic_cast<const CTRMReportRecordItemMultilineText*>(item)) {
        const TwoLines lines = layOutTwoLines(option, index, *twoLines);
        const QString first = fittedFirstLine(lines, *twoLines);
        // The line break joins both lines as one text, and helpEvent compares that with wholeText.
        // Both must have the same form, or a cell that is not cut would get a tooltip.
        return twoLines->secondLine().empty() ? first : first + u'\n' + lines.second;
    }
    return fittedCaption(*item, isFileRow(model, index), cellFont(option, index), textRect(option, index).width());
}

QString CTRMCustomReportPaintManager::wholeText(const QModelIndex& index) const {
    const ReportRecordItem* item = control_.modelOf(index).item(index);
    if (!item)
        return {};
    if (const auto* twoLines = dynamic_cast<const CTRMReportRecordItemMultilineText*>(item))
        return QString::fromStdU16String(twoLines->wholeText());
    return QString::fromStdU16String(item->caption());
}

bool CTRMCustomReportPaintManager::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) {
    // A cell without a tooltip of its own that is shown cut has its whole text as one.
    if (event->type() == QEvent::ToolTip && !index.data(Qt::ToolTipRole).isValid()) {
        // Any difference means that something was cut. Passing the cell's rectangle lets Qt hide
        // the tooltip once the mouse leaves the cell.
        if (const QString whole = wholeText(index); shownText(option, index) != whole) {
            QToolTip::showText(event->globalPos(), whole, view->viewport(), option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// Returns the index of the link under the point, or -1 for none or for a cell without two lines.
// The index counts the links kept by layOutTwoLines, and the point must be in the same coordinates
// as option.rect.
int CTRMCustomReportPaintManager::linkAt(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const {
    const auto* twoLines = dynamic_cast<const CTRMReportRecordItemMultilineText*>(control_.modelOf(index).item(index));
    if (!twoLines)
        return -1;
    const TwoLines layout = layOutTwoLines(option, index, *twoLines);
    for (std::size_t i = 0; i < layout.linkRects.size(); ++i) {
        if (layout.linkRects[i].contains(point))
            return static_cast<int>(i);
    }
    return -1;
}
