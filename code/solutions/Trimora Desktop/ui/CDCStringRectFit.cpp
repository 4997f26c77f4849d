/*
 * Compares the text's advance strictly, so an equal width does not fit.
 */
#include "ui/CDCStringRectFit.h"

bool CDCStringRectFitTest::fits(const std::u16string& text, const TextRectangle& rectangle) const {
    return metrics_.horizontalAdvance(QString::fromStdU16String(text)) < rectangle.right - rectangle.left;
}
