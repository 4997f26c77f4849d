// Super-sampling resize. Separable: each output row is first accumulated from the source rows it
// covers (vertical pass, one float row), then every output pixel sums the columns it covers
// (horizontal pass). All weights are computed once per call; the inner loops are plain
// multiply-adds over rows.
#include "platform/imaging/Primitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace imaging {

namespace {

// Which source samples one output sample covers, and with which weights (summing to 1).
struct AxisWeights {
    std::vector<int> start;
    std::vector<int> count;
    std::vector<int> offset; // into weights
    std::vector<float> weights;
    int sourceEnd = 0;       // one past the last source index any output uses
};

AxisWeights axisWeights(int sourceLength, int outputLength, double factor) {
    AxisWeights a;
    a.start.resize(static_cast<std::size_t>(outputLength));
    a.count.resize(static_cast<std::size_t>(outputLength));
    a.offset.resize(static_cast<std::size_t>(outputLength));
    a.weights.reserve(static_cast<std::size_t>(outputLength) * static_cast<std::size_t>(std::ceil(1.0 / factor) + 2));
    std::vector<double> w;
    for (int x = 0; x < outputLength; ++x) {
        const double lo = std::clamp(x / factor, 0.0, static_cast<double>(sourceLength));
        double hi = std::clamp((x + 1) / factor, 0.0, static_cast<double>(sourceLength));
        int first = std::min(static_cast<int>(std::floor(lo)), sourceLength - 1);
        if (hi <= lo) // rounding left nothing: take the pixel the interval starts in
            hi = std::min(lo + 1e-9, static_cast<double>(first + 1));
        int last = std::max(static_cast<int>(std::ceil(hi)) - 1, first);
        last = std::min(last, sourceLength - 1);
        w.clear();
        double total = 0.0;
        for (int i = first; i <= last; ++i) {
            const double part = std::min(hi, i + 1.0) - std::max(lo, static_cast<double>(i));
            w.push_back(part > 0.0 ? part : 0.0);
            total += w.back();
        }
        // Drop slivers left by rounding at either end: they would only add noise and taps.
        const double sliver = total * 1e-6;
        std::size_t begin = 0, end = w.size();
        while (end - begin > 1 && w[begin] <= sliver)
            total -= w[begin++];
        while (end - begin > 1 && w[end - 1] <= sliver)
            total -= w[--end];
        a.start[x] = first + static_cast<int>(begin);
        a.count[x] = static_cast<int>(end - begin);
        a.offset[x] = static_cast<int>(a.weights.size());
        for (std::size_t i = begin; i < end; ++i)
            a.weights.push_back(static_cast<float>(w[i] / total));
        a.sourceEnd = std::max(a.sourceEnd, a.start[x] + a.count[x]);
    }
    return a;
}

inline std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::min(v + 0.5f, 255.0f)); }

// acc[i] = row[i] * w (first row) or acc[i] += row[i] * w.
void accumulateRow(float* __restrict acc, const std::uint8_t* __restrict row, int length, float w, bool first) {
    if (first) {
        for (int i = 0; i < length; ++i)
            acc[i] = static_cast<float>(row[i]) * w;
    } else {
        for (int i = 0; i < length; ++i)
            acc[i] += static_cast<float>(row[i]) * w;
    }
}

template <int C>
void horizontalPass(const float* __restrict acc, std::uint8_t* __restrict out, const AxisWeights& xw, int outputWidth) {
    const int* start = xw.start.data();
    const int* count = xw.count.data();
    const int* offset = xw.offset.data();
    const float* weights = xw.weights.data();
    for (int x = 0; x < outputWidth; ++x) {
        const float* s = acc + static_cast<std::ptrdiff_t>(start[x]) * C;
        const float* w = weights + offset[x];
        float sum[C] = {};
        for (int k = 0; k < count[x]; ++k, s += C)
            for (int c = 0; c < C; ++c)
                sum[c] += s[c] * w[k];
        for (int c = 0; c < C; ++c)
            out[c] = toByte(sum[c]);
        out += C;
    }
}

void horizontalIdentity(const float* __restrict acc, std::uint8_t* __restrict out, int length) {
    for (int i = 0; i < length; ++i)
        out[i] = toByte(acc[i]);
}

} // namespace

Status resizeSuper(ConstView src, View dst, double xFactor, double yFactor) {
    if (src.data == nullptr || dst.data == nullptr)
        return Status::nullBuffer;
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0)
        return Status::badSize;
    if (src.channels != dst.channels || (src.channels != 1 && src.channels != 3 && src.channels != 4))
        return Status::badChannels;
    if (src.stride < src.width * src.channels || dst.stride < dst.width * dst.channels)
        return Status::badSize;
    if (!(xFactor > 0.0) || !(yFactor > 0.0) || !std::isfinite(xFactor) || !std::isfinite(yFactor))
        return Status::badArgument;
    const int outW = std::min(scaledLength(src.width, xFactor), dst.width);
    const int outH = std::min(scaledLength(src.height, yFactor), dst.height);
    if (outW <= 0 || outH <= 0)
        return Status::badSize;
    const int c = src.channels;

    if (xFactor == 1.0 && yFactor == 1.0)
        return copy(src.sub({0, 0, outW, outH}), dst);

    try {
        const AxisWeights yw = axisWeights(src.height, outH, yFactor);
        const bool xIdentity = xFactor == 1.0;
        AxisWeights xw;
        if (!xIdentity)
            xw = axisWeights(src.width, outW, xFactor);
        // Only the source columns some output pixel covers are accumulated.
        const int usedColumns = xIdentity ? outW : xw.sourceEnd;
        const int rowLength = usedColumns * c;
        std::vector<float> acc(static_cast<std::size_t>(rowLength));

        for (int y = 0; y < outH; ++y) {
            const float* w = yw.weights.data() + yw.offset[y];
            for (int k = 0; k < yw.count[y]; ++k)
                accumulateRow(acc.data(), src.row(yw.start[y] + k), rowLength, w[k], k == 0);
            std::uint8_t* out = dst.row(y);
            if (xIdentity)
                horizontalIdentity(acc.data(), out, outW * c);
            else if (c == 1)
                horizontalPass<1>(acc.data(), out, xw, outW);
            else if (c == 3)
                horizontalPass<3>(acc.data(), out, xw, outW);
            else
                horizontalPass<4>(acc.data(), out, xw, outW);
        }
    } catch (const std::bad_alloc&) {
        return Status::outOfMemory;
    }
    return Status::ok;
}

} // namespace imaging
