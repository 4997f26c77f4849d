/*
 * Draws the file-kind and status icons with QPainter and loads the drop picture from the program's
 * resources. programIcon looks in its cache first, and on a miss has drawIcon choose the drawing
 * for the id. Shapes are fractions of the side s, so one drawing serves every size. Each drawing
 * function sets the pen and brush it needs, and the painter lives for one icon, so no state passes
 * from one icon to the next.
 */
#include "ui/icons/ProgramIcons.h"

#include <map>
#include <tuple>

#include <QPainter>
#include <QPainterPath>

#include "fileicons/ProgramIconIds.h"
#include "ui/PremultipliedPng.h"

namespace {

struct KindIcon {
    int id;
    const char* label;
    QRgb colour;
};

// An entry here is enough to make an id known, since drawIcon searches this table before its
// switch.
constexpr KindIcon kKindIcons[] = {
    {IDI_FILE_POWERPOINT, "PPT", qRgb(208, 68, 35)}, {IDI_FILE_WORD, "DOC", qRgb(43, 87, 154)},
    {IDI_FILE_EXCEL, "XLS", qRgb(33, 115, 70)},      {IDI_FILE_JPEG, "JPG", qRgb(142, 68, 173)},
    {IDI_FILE_ZIP, "ZIP", qRgb(176, 130, 0)},        {IDI_FILE_PDF, "PDF", qRgb(200, 30, 30)},
    {IDI_FILE_TIFF, "TIF", qRgb(0, 128, 128)},       {IDI_FILE_PNG, "PNG", qRgb(0, 110, 190)},
};

// A page with its top right corner folded, in a square of side s.
void drawPage(QPainter& painter, qreal s) {
    // At s = 32 the page runs from 6.08 to 25.92 across and from 1.92 to 30.08 down, with a fold
    // of 7.04.
    const qreal left = 0.19 * s, right = 0.81 * s, top = 0.06 * s, bottom = 0.94 * s, fold = 0.22 * s;
    QPainterPath page;
    page.moveTo(left, top);
    page.lineTo(right - fold, top);
    page.lineTo(right, top + fold);
    page.lineTo(right, bottom);
    page.lineTo(left, bottom);
    page.closeSubpath();
    // The outline never gets thinner than one logical pixel: s = 16 would give 0.5 and takes 1, s
    // = 64 gives 2.
    painter.setPen(QPen(QColor(128, 136, 146), qMax(1.0, s / 32)));
    painter.setBrush(Qt::white);
    painter.drawPath(page);
    painter.drawPolyline(QPolygonF({{right - fold, top}, {right - fold, top + fold}, {right, top + fold}}));
}

void drawKind(QPainter& painter, qreal s, const KindIcon& kind) {
    drawPage(painter, s);
    // The band starts left of the page (0.06 against 0.19) and ends at 0.72, inside its right
    // edge, so it sticks out on one side.
    const QRectF band(0.06 * s, 0.50 * s, 0.66 * s, 0.30 * s);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(kind.colour));
    painter.drawRoundedRect(band, s / 16, s / 16);
    QFont font = painter.font();
    font.setBold(true);
    // Qt wants a pixel size above zero: s = 16 gives 4, while s = 2 would round to 0 and takes 1.
    font.setPixelSize(qMax(1, qRound(0.22 * s)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, QString::fromLatin1(kind.label));
}

void drawGeneric(QPainter& painter, qreal s) {
    drawPage(painter, s);
    painter.setPen(QPen(QColor(196, 204, 214), qMax(1.0, s / 24)));
    for (qreal y : {0.45, 0.58, 0.71})
        painter.drawLine(QPointF(0.30 * s, y * s), QPointF(0.70 * s, y * s));
}

void drawWarning(QPainter& painter, qreal s) {
    painter.setPen(QPen(QColor(176, 120, 0), s / 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(252, 200, 40));
    painter.drawPolygon(QPolygonF({{0.5 * s, 0.08 * s}, {0.95 * s, 0.90 * s}, {0.05 * s, 0.90 * s}}));
    painter.setPen(QPen(QColor(60, 40, 0), s / 9, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(0.5 * s, 0.38 * s), QPointF(0.5 * s, 0.62 * s));
    // The round cap turns the point into a dot s/9 across. It starts near 0.71, below the stroke's
    // rounded end near 0.68, so the two stay apart.
    painter.drawPoint(QPointF(0.5 * s, 0.77 * s));
}

void drawError(QPainter& painter, qreal s) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(210, 40, 40));
    painter.drawEllipse(QRectF(0.06 * s, 0.06 * s, 0.88 * s, 0.88 * s));
    painter.setPen(QPen(Qt::white, s / 8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(0.33 * s, 0.33 * s), QPointF(0.67 * s, 0.67 * s));
    painter.drawLine(QPointF(0.67 * s, 0.33 * s), QPointF(0.33 * s, 0.67 * s));
}

// Draws the icon; false for an id that is none.
bool drawIcon(QPainter& painter, int id, qreal s) {
    for (const KindIcon& kind : kKindIcons) {
        if (kind.id == id) {
            drawKind(painter, s, kind);
            return true;
        }
    }
    switch (id) {
    case IDI_FILE_GENERIC:
        drawGeneric(painter, s);
        return true;
    case IDI_STATUS_NOT_REDUCED:
        drawWarning(painter, s);
        return true;
    case IDI_STATUS_ERROR:
        drawError(painter, s);
        return true;
    default:
        return false;
    }
}

} // namespace

QPixmap programIcon(int id, int side, qreal devicePixelRatio) {
    // Looked up at every paint of every row: a plain key, no text formatted.
    static std::map<std::tuple<int, int, qreal>, QPixmap> drawn;
    const auto key = std::make_tuple(id, side, devicePixelRatio);
    if (const auto found = drawn.find(key); found != drawn.end())
        return found->second;
    // Side 16 at ratio 1.5 makes 24 by 24 device pixels; with the ratio set on the pixmap, the
    // painter still works in 0 to 16.
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    bool known = false;
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        known = drawIcon(painter, id, side);
    }
    // The painter's block has ended by now, as a pixmap must not be replaced while it is painted
    // on. The null result is stored too, so an unknown id is not tried again.
    if (!known)
        pixmap = QPixmap();
    drawn.emplace(key, pixmap);
    return pixmap;
}

QImage dropPicture() {
    // Registers the resources by hand, which Qt needs when they sit in a static library. The macro
    // does not work inside a namespace.
    Q_INIT_RESOURCE(program_pictures);
    return loadPremultipliedPng(QStringLiteral(":/trimora/drop-files.png"));
}
