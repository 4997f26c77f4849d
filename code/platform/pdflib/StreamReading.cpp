/*
 * Pipes stream data through qpdf into a CappedSink, which counts the bytes, forwards them and
 * throws once the cap is passed. The string and piecewise readers all end in pipeCapped, which
 * first asks whether the filters can be undone, then runs the read and turns the outcome into an
 * Error. storedStreamLength uses the sink directly, with no receiver and no effective cap.
 */
#include "platform/pdflib/StreamReading_p.h"

#include <limits>

#include <qpdf/Pipeline.hh>

#include "platform/pdflib/Error.h"

namespace pdflib::detail {

namespace {

// Counts what it is given and passes it on, up to a cap.
class CappedSink : public Pipeline {
public:
    using Sink = std::function<void(std::string_view)>;

    CappedSink(std::size_t cap, Sink sink, bool truncate = false)
        : Pipeline("pdflib sink", nullptr), cap_(cap), sink_(std::move(sink)), truncate_(truncate) {}

    void write(unsigned char const* data, size_t length) override {
        // The room left is taken before count_ grows. With a cap of 10 and 8 bytes counted, a
        // piece of 2 passes whole; a piece of 5 exceeds the cap, and a truncating sink forwards
        // its first 2 bytes before the throw.
        const std::size_t left = cap_ - static_cast<std::size_t>(count_);
        count_ += static_cast<std::int64_t>(length);
        if (length > left) {
            exceeded_ = true;
            if (truncate_ && sink_)
                sink_(std::string_view(reinterpret_cast<const char*>(data), left));
            // qpdf turns this into a failed read, which stops it; exceeded_ tells the two apart.
            throw Error(kErrorLimit, "stream data larger than allowed");
        }
        // An empty sink is allowed and makes this a pure counter.
        if (sink_)
            sink_(std::string_view(reinterpret_cast<const char*>(data), length));
    }
    void finish() override {}

    std::int64_t count() const { return count_; }
    bool exceeded() const { return exceeded_; }

private:
    std::size_t cap_;
    Sink sink_;
    bool truncate_;
    std::int64_t count_ = 0;
    bool exceeded_ = false;
};

std::string describe(QPDFObjectHandle& stream, const char* what) {
    const QPDFObjGen id = stream.getObjGen();
    // Gives, for object 12 0, "stream data cannot be read (object 12 0)"; a direct object has no
    // number to show.
    return id.getObj() == 0 ? std::string(what) : std::string(what) + " (object " + id.unparse(' ') + ")";
}

bool hasFilters(QPDFObjectHandle& stream) {
    // A missing /Filter or an empty array means there is nothing to undo, so such a stream is not
    // refused as unsupported.
    QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
    return filter.isName() || (filter.isArray() && filter.getArrayNItems() > 0);
}

// Pipes the stream into a sink capped at maxBytes; past the cap it fails, or, with truncate, ends
// there as a whole read.
void pipeCapped(QPDFObjectHandle& stream, qpdf_stream_decode_level_e level, std::size_t maxBytes,
                const std::function<void(std::string_view)>& sink, bool truncate) {
    if (!stream.isStream())
        throw Error(kErrorDamaged, "object is not a stream");
    // Without a pipeline qpdf only tells whether it would undo the filters; a read cut short
    // does not tell.
    bool filtered = false;
    stream.pipeStreamData(nullptr, &filtered, 0, level, true);
    // Without this test qpdf would deliver the bytes still encoded, and they would pass for
    // decoded data. At qpdf_dl_none stored bytes are what is wanted, so filters do not matter.
    if (level != qpdf_dl_none && !filtered && hasFilters(stream))
        throw Error(kErrorUnsupported, describe(stream, "stream filter not supported"));
    CappedSink capped(maxBytes, sink, truncate);
    const bool ok = stream.pipeStreamData(&capped, nullptr, 0, level, true);
    // Passing the cap also makes the read come back as failed, so exceeded decides first: it is a
    // limit error here, and with truncate a success. Only a failure below the cap counts as
    // damage.
    if (capped.exceeded() && !truncate)
        throw Error(kErrorLimit, describe(stream, "stream data larger than allowed"));
    if (!ok && !capped.exceeded())
        throw Error(kErrorDamaged, describe(stream, "stream data cannot be read"));
}

} // namespace

void pipeStream(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, std::size_t maxBytes,
                const std::function<void(std::string_view)>& sink) {
    pipeCapped(stream, level, maxBytes, sink, false);
}

void pipeStreamHead(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, std::size_t maxBytes,
                    const std::function<void(std::string_view)>& sink) {
    // Damage beyond the first maxBytes goes unnoticed, since decoding stops there; damage before
    // that point still throws.
    pipeCapped(stream, level, maxBytes, sink, true);
}

std::string readStream(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, std::size_t maxBytes) {
    std::string bytes;
    // The pieces gather in a local string, so a failed read throws and the caller gets no partial
    // bytes.
    pipeStream(stream, level, maxBytes, [&](std::string_view piece) { bytes.append(piece); });
    return bytes;
}

std::string readStreamPrefix(QPDFObjectHandle stream, std::size_t maxBytes) {
    std::string bytes;
    // Reading at qpdf_dl_none works whatever the filter is, even one qpdf cannot undo.
    pipeStreamHead(stream, qpdf_dl_none, maxBytes, [&](std::string_view piece) { bytes.append(piece); });
    return bytes;
}

std::int64_t storedStreamLength(QPDFObjectHandle stream) {
    if (!stream.isStream())
        throw Error(kErrorDamaged, "object is not a stream");
    // The length comes from piping the whole stream, not from its /Length entry, so a call costs a
    // full read.
    CappedSink sink(std::numeric_limits<std::size_t>::max(), nullptr);
    if (!stream.pipeStreamData(&sink, nullptr, 0, qpdf_dl_none, true))
        throw Error(kErrorDamaged, "stream data cannot be read");
    return sink.count();
}

} // namespace pdflib::detail
