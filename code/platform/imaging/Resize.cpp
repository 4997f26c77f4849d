// Super-sampling resize. Separable: each output row is first accumulated from the source rows it
// covers (vertical pass, one float row), then every output pixel sums the columns it covers
// (horizontal pass). All weights are computed once per call; the inner loops are plain
// multiply-adds over rows.
#include "platform/imaging/Primitives.h"
#include "platform/imaging/Resize_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace imaging {

namespace {

// The row loops are built twice on x86-64, for AVX2 and for the baseline, and the loader picks
// the one the processor runs. Not under ThreadSanitizer, whose runtime is not up yet when the
// loader asks the picking functions.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define TRM_ROW_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define TRM_ROW_LOOP
#endif

using AxisWeights = detail::SuperSampler::AxisWeights;

AxisWeights axisWeights(int sourceLength, int outputLength, double factor) {
    AxisWeights a;
    a.start.resize(static_cast<std::size_t>(outputLength));
    a.count.resize(static_cast<std::size_t>(outputLength));
    a.offset.resize(static_cast<std::size_t>(outputLength));
    a.weights.reserve(static_cast<std::size_t>(outputLength) *
                      static_cast<std::size_t>(std::ceil(1.0 / factor) + 2));
    std::vector<double> w;
    for (int x = 0; x < outputLength; ++x) {
        const double lo = std::clamp(x / factor, 0.0, static_cast<double>(sourceLength));
        double hi = std::clamp((x + 1) / factor, 0.0, static_cast<double>(sourceLength));
        // The clamp above allows lo to equal sourceLength, which is one past the last valid index.
        int first = std::min(static_cast<int>(std::floor(lo)), sourceLength - 1);
        if (hi <= lo) // rounding left nothing: take the pixel the interval starts in
            hi = std::min(lo + 1e-9, static_cast<double>(first + 1));
        // The interval is open at its end, so hi = 3.0 stops at pixel 2 while hi = 2.5 also
        // includes pixel 2. An interval inside one pixel yields that pixel alone.
        int last = std::max(static_cast<int>(std::ceil(hi)) - 1, first);
        last = std::min(last, sourceLength - 1);
        w.clear();
        double total = 0.0;
        for (int i = first; i <= last; ++i) {
            // The part of pixel [i, i + 1) inside [lo, hi), which is 1 for a pixel wholly covered.
            const double part = std::min(hi, i + 1.0) - std::max(lo, static_cast<double>(i));
            w.push_back(part > 0.0 ? part : 0.0);
            total += w.back();
        }
        // Drop slivers left by rounding at either end: they would only add noise and taps.
        const double sliver = total * 1e-6;
        // Both loops leave at least one entry, so no output position is ever without a source.
        // Taking each dropped part off total lets the rest still add up to one.
        std::size_t begin = 0, end = w.size();
        while (end - begin > 1 && w[begin] <= sliver)
            total -= w[begin++];
        while (end - begin > 1 && w[end - 1] <= sliver)
            total -= w[--end];
        a.start[x] = first + static_cast<int>(begin);
        a.count[x] = static_cast<int>(end - begin);
        a.offset[x] = static_cast<int>(a.weights.size());
        // Dividing by the remaining total keeps flat areas at their level, also where the interval
        // was clamped at the image's edge.
        for (std::size_t i = begin; i < end; ++i)
            a.weights.push_back(static_cast<float>(w[i] / total));
        // One past the last source position in use; the constructor sizes the accumulator by it.
        a.sourceEnd = std::max(a.sourceEnd, a.start[x] + a.count[x]);
    }
    return a;
}

// Rounds to nearest and saturates; written so the compiler turns it into vector code.
TRM_ROW_LOOP void toBytes(const float* __restrict in, std::uint8_t* __restrict out, int length) {
    for (int i = 0; i < length; ++i) {
        // Adding a half before the truncating cast rounds: 99.5 becomes 100 and 99.4 becomes 99.
        // The limits come before the cast, as weights that sum to slightly more than one could
        // push a white sample past 255.
        float v = in[i] + 0.5f;
        v = v < 255.0f ? v : 255.0f;
        v = v > 0.0f ? v : 0.0f;
        out[i] = static_cast<std::uint8_t>(static_cast<int>(v));
    }
}

// acc[i] = row[i] * w (first row) or acc[i] += row[i] * w.
TRM_ROW_LOOP void accumulateRow(float* __restrict acc, const std::uint8_t* __restrict row, int length,
                                float w, bool first) {
    // The first row overwrites, so the previous output row's sums need no clearing. Only length
    // samples are written, which leaves the zero columns behind them intact.
    if (first) {
        for (int i = 0; i < length; ++i)
            acc[i] = static_cast<float>(row[i]) * w;
    } else {
        for (int i = 0; i < length; ++i)
            acc[i] += static_cast<float>(row[i]) * w;
    }
}

// Two rows in one sweep: half the traffic on acc.
TRM_ROW_LOOP void accumulateTwoRows(float* __restrict acc, const std::uint8_t* __restrict row0,
                                    const std::uint8_t* __restrict row1, int length, float w0, float w1,
                                    bool first) {
    // The same overwrite rule as in accumulateRow, for the pair that opens an output row.
    if (first) {
        for (int i = 0; i < length; ++i)
            acc[i] = static_cast<float>(row0[i]) * w0 + static_cast<float>(row1[i]) * w1;
    } else {
        for (int i = 0; i < length; ++i)
            acc[i] += static_cast<float>(row0[i]) * w0 + static_cast<float>(row1[i]) * w1;
    }
}

// Every output pixel takes `taps` source columns (weights padded with zeros), so the common
// small tap counts unroll completely.
template <int C, int T>
void horizontalFixed(const float* __restrict acc, float* __restrict out, const int* start,
                     const float* weights, int outputWidth) {
    for (int x = 0; x < outputWidth; ++x) {
        // start counts pixels and acc holds samples, hence the factor C. A window near the right
        // edge may run into the zero columns behind the used ones, where its padding weights are
        // zero too.
        const float* s = acc + static_cast<std::ptrdiff_t>(start[x]) * C;
        const float* w = weights + static_cast<std::ptrdiff_t>(x) * T;
        float sum[C] = {};
        for (int k = 0; k < T; ++k)
            for (int c = 0; c < C; ++c)
                sum[c] += s[k * C + c] * w[k];
        for (int c = 0; c < C; ++c)
            out[x * C + c] = sum[c];
    }
}

template <int C>
void horizontalAny(const float* __restrict acc, float* __restrict out, const int* start, const float* weights,
                   int taps, int outputWidth) {
    // Same sums and same weight layout as horizontalFixed, with the tap count known only at run
    // time.
    for (int x = 0; x < outputWidth; ++x) {
        const float* s = acc + static_cast<std::ptrdiff_t>(start[x]) * C;
        const float* w = weights + static_cast<std::ptrdiff_t>(x) * taps;
        float sum[C] = {};
        for (int k = 0; k < taps; ++k, s += C)
            for (int c = 0; c < C; ++c)
                sum[c] += s[c] * w[k];
        for (int c = 0; c < C; ++c)
            out[x * C + c] = sum[c];
    }
}

template <int C>
void horizontalPass(const float* acc, float* out, const int* start, const float* weights, int taps,
                    int outputWidth) {
    // Turns the run-time tap count into a template argument once per output row, outside the pixel
    // loops.
    switch (taps) {
    case 1:
        return horizontalFixed<C, 1>(acc, out, start, weights, outputWidth);
    case 2:
        return horizontalFixed<C, 2>(acc, out, start, weights, outputWidth);
    case 3:
        return horizontalFixed<C, 3>(acc, out, start, weights, outputWidth);
    case 4:
        return horizontalFixed<C, 4>(acc, out, start, weights, outputWidth);
    default:
        return horizontalAny<C>(acc, out, start, weights, taps, outputWidth);
    }
}

} // namespace

// Prepares all that stays the same between output rows: weights for both axes, the padded column
// table and the two float work rows. The outputs may be smaller than factor times source; the
// weights still follow the factors, so the picture is then cropped and not squeezed.
detail::SuperSampler::SuperSampler(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight,
                                   int channels, double xFactor, double yFactor)
    : rows_(axisWeights(sourceHeight, outputHeight, yFactor)), xIdentity_(xFactor == 1.0), channels_(channels),
      outputWidth_(outputWidth) {
    // The longest run of source rows tells the caller how many row pointers to provide room for.
    for (int n : rows_.count)
        maxRowCount_ = std::max(maxRowCount_, n);
    if (!xIdentity_)
        columns_ = axisWeights(sourceWidth, outputWidth, xFactor);
    // Only the source columns some output pixel covers are accumulated.
    const int usedColumns = xIdentity_ ? outputWidth : columns_.sourceEnd;
    // Counted in samples, since the vertical pass treats a row as a flat array and needs no
    // channel loop.
    rowLength_ = usedColumns * channels;
    // Uniform tap count for the horizontal pass; the padding columns of acc stay zero.
    if (!xIdentity_) {
        for (int n : columns_.count)
            taps_ = std::max(taps_, n);
        padded_.assign(static_cast<std::size_t>(outputWidth) * taps_, 0.0f);
        // Weights go to the left of each slot and zeros fill the rest: with three taps, a run of
        // two becomes w0, w1, 0. Output x can then find its weights at x times taps_ without the
        // offset table.
        for (int x = 0; x < outputWidth; ++x)
            std::copy_n(columns_.weights.begin() + columns_.offset[x], columns_.count[x],
                        padded_.begin() + static_cast<std::ptrdiff_t>(x) * taps_);
    }
    // A window starts inside the used columns and reads taps_ of them, so taps_ extra columns keep
    // the last windows within the array.
    acc_.assign(static_cast<std::size_t>(usedColumns + taps_) * channels, 0.0f);
    out_.resize(static_cast<std::size_t>(outputWidth) * channels);
}

std::uint64_t detail::SuperSampler::workingBytes(int sourceWidth, int sourceHeight, int outputWidth,
                                                 int outputHeight, int channels, double xFactor, double yFactor) {
    // An interval of 1 / factor source pixels touches at most that many and two more.
    const auto span = [](double factor, int length) {
        // The cap by length is applied as a double, before the cast, because a tiny factor makes 1
        // / factor too large for an integer. Factor 0.4 gives 3 + 2 = 5, or less for a shorter
        // source.
        return static_cast<std::uint64_t>(std::min(std::ceil(1.0 / factor) + 2.0, static_cast<double>(length)));
    };
    const std::uint64_t rows = span(yFactor, sourceHeight);
    const std::uint64_t taps = xFactor == 1.0 ? 1 : span(xFactor, sourceWidth);
    const std::uint64_t ch = static_cast<std::uint64_t>(channels);
    const std::uint64_t w = static_cast<std::uint64_t>(sourceWidth), ow = static_cast<std::uint64_t>(outputWidth),
                        oh = static_cast<std::uint64_t>(outputHeight);
    // Room for as many source rows as one output row may need, each with its pointer.
    const std::uint64_t window = rows * (w * ch + sizeof(void*));
    const std::uint64_t rowWeights = oh * (3 * sizeof(int) + rows * sizeof(float));
    // Taps count twice because the weights exist both packed and padded; the three ints are start,
    // count and offset.
    const std::uint64_t columnWeights = xFactor == 1.0 ? 0 : ow * (3 * sizeof(int) + 2 * taps * sizeof(float));
    // Uses the full source width for the accumulator, though the constructor may need fewer
    // columns.
    const std::uint64_t accumulators = ((w + taps) * ch + ow * ch) * sizeof(float);
    return window + rowWeights + columnWeights + accumulators;
}

// sourceRows[k] must be the k-th source row of the run for output row y, with rowCount(y) entries.
// Nothing carries over from one call to the next, so rows may be made in any order, but the calls
// share acc_ and out_ and must not overlap on one sampler.
void detail::SuperSampler::outputRow(int y, const std::uint8_t* const* sourceRows, std::uint8_t* out) {
    const float* w = rows_.weights.data() + rows_.offset[y];
    const int rows = rows_.count[y];
    int k = 0;
    // Three rows go as a pair at k = 0 and a single at k = 2, which adds to the sums. With one row
    // this loop is skipped, and the single call below has k == 0 and overwrites.
    for (; k + 1 < rows; k += 2)
        accumulateTwoRows(acc_.data(), sourceRows[k], sourceRows[k + 1], rowLength_, w[k], w[k + 1], k == 0);
    if (k < rows)
        accumulateRow(acc_.data(), sourceRows[k], rowLength_, w[k], k == 0);
    // With no horizontal scaling the vertical sums are already the final samples, and only
    // rounding is left.
    if (xIdentity_) {
        toBytes(acc_.data(), out, outputWidth_ * channels_);
        return;
    }
    if (channels_ == 1)
        horizontalPass<1>(acc_.data(), out_.data(), columns_.start.data(), padded_.data(), taps_, outputWidth_);
    else if (channels_ == 3)
        horizontalPass<3>(acc_.data(), out_.data(), columns_.start.data(), padded_.data(), taps_, outputWidth_);
    else
        horizontalPass<4>(acc_.data(), out_.data(), columns_.start.data(), padded_.data(), taps_, outputWidth_);
    toBytes(out_.data(), out, outputWidth_ * channels_);
}

// Checks all that can be checked without the source's pixels; their pointer and stride are left to
// the caller. The output size is set only once the other checks have passed.
Status detail::checkResize(int sourceWidth, int sourceHeight, int channels, View dst, double xFactor,
                          double yFactor, int& outputWidth, int& outputHeight) {
    if (dst.data == nullptr)
        return Status::nullBuffer;
    if (sourceWidth <= 0 || sourceHeight <= 0 || dst.width <= 0 || dst.height <= 0)
        return Status::badSize;
    if (channels != dst.channels || (channels != 1 && channels != 3 && channels != 4))
        return Status::badChannels;
    if (dst.stride < dst.width * dst.channels)
        return Status::badSize;
    // The negated comparisons also reject NaN, and infinity is tested apart since it is greater
    // than zero.
    if (!(xFactor > 0.0) || !(yFactor > 0.0) || !std::isfinite(xFactor) || !std::isfinite(yFactor))
        return Status::badArgument;
    // A source 1000 wide at factor 0.5 gives 500; a destination 400 wide then receives the first
    // 400 of those columns.
    outputWidth = std::min(scaledLength(sourceWidth, xFactor), dst.width);
    outputHeight = std::min(scaledLength(sourceHeight, yFactor), dst.height);
    // A small factor can leave nothing: 3 pixels at 0.2 truncate to 0, which is reported as a bad
    // size.
    return outputWidth > 0 && outputHeight > 0 ? Status::ok : Status::badSize;
}

Status resizeSuper(ConstView src, View dst, double xFactor, double yFactor) {
    if (src.data == nullptr)
        return Status::nullBuffer;
    int outW = 0, outH = 0;
    if (const Status s = detail::checkResize(src.width, src.height, src.channels, dst, xFactor, yFactor, outW, outH);
        s != Status::ok)
        return s;
    if (src.stride < src.width * src.channels)
        return Status::badSize;
    const int c = src.channels;

    // The source is cut to the output size first, because copy() refuses a destination smaller
    // than its source.
    if (xFactor == 1.0 && yFactor == 1.0)
        return copy(src.sub({0, 0, outW, outH}), dst);

    // The vectors for weights and work rows throw when memory runs out; the exception becomes a
    // Status here.
    try {
        detail::SuperSampler sampler(src.width, src.height, outW, outH, c, xFactor, yFactor);
        // One array of pointers, sized for the longest run, serves all output rows. For each, only
        // the first rowCount(y) entries are refilled, and the pixels themselves stay in the
        // source.
        std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(sampler.maxRowCount()));
        for (int y = 0; y < outH; ++y) {
            for (int k = 0; k < sampler.rowCount(y); ++k)
                rows[static_cast<std::size_t>(k)] = src.row(sampler.firstRow(y) + k);
            sampler.outputRow(y, rows.data(), dst.row(y));
        }
    } catch (const std::bad_alloc&) {
        return Status::outOfMemory;
    }
    return Status::ok;
}

} // namespace imaging
