// Four values left, top, right, bottom. A crop holds the fractions of a picture's width and height
// cut away on each side (negative: space around the picture); a display rectangle holds where a
// placement is shown, in inches.
#pragma once

class QVRectangle {
public:
    QVRectangle() = default;
    QVRectangle(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}
    virtual ~QVRectangle() = default;
    QVRectangle(const QVRectangle&) = default;
    QVRectangle& operator=(const QVRectangle&) = default;

    bool isZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool operator==(const QVRectangle& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }

    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};
