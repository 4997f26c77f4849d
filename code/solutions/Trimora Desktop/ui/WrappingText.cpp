/*
 * Makes a text browser behave as a label: it wraps, hides both scroll bars and tells the layout
 * which height each width needs. Size questions are answered by laying out a copy, so asking never
 * disturbs the document on screen. The whole text is in view only when the layout grants the
 * height asked for.
 */
#include "ui/WrappingText.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QScrollBar>
#include <QTextDocument>

namespace {
constexpr int kHintCharacters = 80; // a word-wrapped label's widest hint
constexpr int kMinimumCharacters = 8;
} // namespace

WrappingText::WrappingText(const QString& text, Format format, std::function<void(const QString& target)> onLink) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Keeps the browser from loading a clicked target itself; anchorClicked is still emitted.
    setOpenLinks(false);
    setUndoRedoEnabled(false);
    // Drawn on whatever it lies on, as a label is.
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    if (format == Rich)
        setHtml(text);
    else
        setPlainText(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (onLink)
        connect(this, &QTextBrowser::anchorClicked, this, [onLink](const QUrl& target) { onLink(target.toString()); });
}

QSizeF WrappingText::laidOutSize(qreal width) const {
    const std::unique_ptr<QTextDocument> laidOut(document()->clone());
    // The copy gets the widget's font and wrap mode so that its lines break where the shown ones
    // do.
    laidOut->setDefaultFont(font());
    laidOut->setDefaultTextOption(document()->defaultTextOption());
    laidOut->setTextWidth(width);
    return laidOut->size();
}

int WrappingText::heightForWidth(int width) const {
    // A negative width would mean unwrapped, so anything below 1 counts as 1. Rounding up keeps
    // the last line from being cut.
    return static_cast<int>(std::ceil(laidOutSize(std::max(width, 1)).height()));
}

QSize WrappingText::sizeHint() const {
    const int oneLine = static_cast<int>(std::ceil(laidOutSize(-1).width()));
    const int width = std::min(oneLine, fontMetrics().averageCharWidth() * kHintCharacters);
    return {width, heightForWidth(width)};
}

QSize WrappingText::minimumSizeHint() const {
    const int width = fontMetrics().averageCharWidth() * kMinimumCharacters;
    return {width, fontMetrics().lineSpacing()};
}

void WrappingText::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    // Laid out whole at its width: nothing scrolls out of sight.
    verticalScrollBar()->setValue(0);
}
