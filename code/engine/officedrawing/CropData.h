// The part of a stored picture one shape shows: the fractions of the picture's height (top,
// bottom) and width (left, right) cut away on each side, from the shape's crop properties.
#pragma once

class ShapeProperties;

class CropData {
public:
    CropData() = default;
    CropData(double b, double l, ShapeProperties* s, double r, double t)
        : bottom(b), left(l), shape(s), right(r), top(t) {}
    virtual ~CropData() = default;
    CropData(const CropData&) = default;
    CropData& operator=(const CropData&) = default;

    // Every side below 1: the shape shows some of the picture.
    bool isValid() const { return bottom < 1 && left < 1 && right < 1 && top < 1; }

    double bottom = 0;
    double left = 0;
    ShapeProperties* shape = nullptr; // none when the shape has no crop property
    double right = 0;
    double top = 0;
};
