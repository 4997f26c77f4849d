// The look of the report control's rows: tall rows with the file's picture, cells placed under
// the command bar's first caption, two-line name cells with underlined links, bold totals, names
// of the main window's rows shortened in their middle, and the colours of the selection and of a
// drag over the list. One per control; user-interface thread only.
#pragma once

#include <vector>

#include <QStyledItemDelegate>

#include "lists/IDragDropListener.h"
#include "lists/ReportColors.h"
#include "lists/ReportRecordItem.h"

class CTRMReportControl;
class CTRMReportRecordItemMultilineText;

QColor toQColor(ReportColor colour);

class CTRMCustomReportPaintManager : public QStyledItemDelegate, public IDragDropListener {
public:
    explicit CTRMCustomReportPaintManager(CTRMReportControl& control);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // max(42, two lines of the font + 10).
    static int rowHeight(const QFont& font);
    // The colour of the list's background: the selection fill while files are dragged over it.
    QColor backgroundColour(const QPalette& palette) const;
    // A selected row's fill and lines, as the list has the focus or not; under high contrast the
    // desktop's selection colour of the palette (the list's own, not a view's, whose selection
    // colour is hidden).
    QColor selectionFill(const QPalette& palette, bool focused) const;
    QColor selectionBorder(bool focused) const;
    // The text a cell shows, shortened to fit where it is drawn: its caption, or a two-line
    // cell's lines one under the other.
    QString shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The cell's text uncut, its lines one under the other.
    QString wholeText(const QModelIndex& index) const;
    // The tooltip of a cell: its own, else its whole text when it is shown cut.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // The link of the cell under the point (an index into its shown links), or -1.
    int linkAt(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const;

    void dragEntered(bool accepted) override { dragOver_ = accepted; }
    void dragEnded() override { dragOver_ = false; }
    bool dragOver() const { return dragOver_; }

private:
    // Where the lines and links of a two-line cell go, the second line cut to its width. The
    // first line is fitted only when drawn: finding a link under the mouse needs just the second.
    struct TwoLines {
        QFont font;
        QFont firstFont;
        QString second;
        QRect firstRect;
        QRect secondRect;
        std::vector<ReportLink> links;
        std::vector<QRect> linkRects;
    };
    TwoLines layOutTwoLines(const QStyleOptionViewItem& option, const QModelIndex& index,
                            const CTRMReportRecordItemMultilineText& item) const;
    QString fittedFirstLine(const TwoLines& lines, const CTRMReportRecordItemMultilineText& item) const;
    void drawTwoLines(QPainter& painter, const TwoLines& lines, const QStyleOptionViewItem& option,
                      const CTRMReportRecordItemMultilineText& item) const;
    // Where the first column's text begins: behind the picture.
    int textLeft(const QStyleOptionViewItem& option) const;
    // Where the cell's text goes: behind the picture in the first column, else shifted from the
    // cell's edges as its alignment says.
    QRect textRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QFont cellFont(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    CTRMReportControl& control_;
    bool dragOver_ = false;
};
