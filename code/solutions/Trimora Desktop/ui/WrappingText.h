// A read-only text that wraps as a word-wrapped label does and, where one word is wider than the
// text's width (a long file name or path), inside that word, so every character stays on screen
// and a copied selection is the text as written. Its height follows its width in layouts; links
// stay in the program (their targets go to onLink). Rich text as QLabel takes it, or plain text.
#pragma once

#include <functional>

#include <QTextBrowser>

class WrappingText : public QTextBrowser {
public:
    enum Format { Plain, Rich };
    WrappingText(const QString& text, Format format, std::function<void(const QString& target)> onLink = {});

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // As wide as the text on one line, up to about 80 characters; as narrow as a few.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The size of the text laid out at the width (-1: unwrapped).
    QSizeF laidOutSize(qreal width) const;
};
