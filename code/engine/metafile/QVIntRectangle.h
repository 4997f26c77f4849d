// Integer rectangle of metafile coordinates: left and top are the origin, right and bottom the
// origin plus the extent. The picture code's QVRectangle holds fractions and inches instead.
#pragma once

#include <cstdint>
#include <utility>

class QVIntRectangle {
public:
    QVIntRectangle() = default;
    QVIntRectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) : left(l), top(t), right(r), bottom(b) {}
    virtual ~QVIntRectangle() = default;
    QVIntRectangle(const QVIntRectangle&) = default;
    QVIntRectangle& operator=(const QVIntRectangle&) = default;

    std::int64_t width() const { return std::int64_t(right) - left; }
    std::int64_t height() const { return std::int64_t(bottom) - top; }
    bool isNormal() const { return left <= right && top <= bottom; }
    void normalize() {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    bool operator==(const QVIntRectangle& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }

    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};
