// Whether a text fits a rectangle, measured with a window's font: it fits when its width is
// smaller than the rectangle's (the height is not looked at). The file is named for what the class
// does: a source named like its class would read as a test to every "*Test.cpp" glob.
#pragma once

#include <QFontMetrics>

#include "workflow/common/Ellipsize.h"

class CDCStringRectFitTest : public IStringRectFitTest {
public:
    explicit CDCStringRectFitTest(const QFontMetrics& metrics) : metrics_(metrics) {}
    virtual ~CDCStringRectFitTest() = default;

    bool fits(const std::u16string& text, const TextRectangle& rectangle) const override;
    const QFontMetrics& metrics() const { return metrics_; }

private:
    QFontMetrics metrics_;
};
