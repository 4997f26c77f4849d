// Measuring units of DrawingML and VML. Lengths are inches; 1 inch = 914400 EMU = 72 points.
// DrawingML percentages count 100000 for 100 %; VML fractions are 16.16 fixed point.
#pragma once

constexpr double kEmuPerInch = 914400.0;

inline double inchesToEMU(double x) { return x * kEmuPerInch; }
inline double emuToInches(double x) { return x / kEmuPerInch; }
inline double pointsToInches(double x) { return x / 72.0; }
inline double millimetresToInches(double x) { return x / 25.4; }
inline double toDrawingMLPercent(double x) { return x * 100000.0; }
inline double fromDrawingMLPercent(double x) { return x / 100000.0; }
inline double toVMLFraction(double x) { return x * 65536.0; }
inline double fromVMLFraction(double x) { return x / 65536.0; }

// Touching edges count as overlap. R has left, top, right, bottom.
template <typename R>
bool rectanglesOverlap(const R& a, const R& b) {
    return b.left <= a.right && a.left <= b.right && b.top <= a.bottom && a.top <= b.bottom;
}
