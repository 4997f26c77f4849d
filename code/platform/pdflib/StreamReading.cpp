#include "platform/pdflib/StreamReading_p.h"

#include <qpdf/Pipeline.hh>

#include "platform/pdflib/Error.h"

namespace pdflib::detail {

namespace {

// Keeps up to a cap of what it is given and counts everything.
class CappedSink : public Pipeline {
public:
    CappedSink(std::size_t cap, bool keep, bool truncate = false)
        : Pipeline("pdflib sink", nullptr), cap_(cap), keep_(keep), truncate_(truncate) {}

    void write(unsigned char const* data, size_t length) override {
        count_ += static_cast<std::int64_t>(length);
        if (!keep_)
            return;
        if (length > cap_ - bytes_.size()) {
            exceeded_ = true;
            if (truncate_)
                bytes_.append(reinterpret_cast<const char*>(data), cap_ - bytes_.size());
            // qpdf turns this into a failed read, which stops it; exceeded_ tells the two apart.
            throw Error(kErrorLimit, "stream data larger than allowed");
        }
        bytes_.append(reinterpret_cast<const char*>(data), length);
    }
    void finish() override {}

    std::string takeBytes() { return std::move(bytes_); }
    std::int64_t count() const { return count_; }
    bool exceeded() const { return exceeded_; }

private:
    std::size_t cap_;
    bool keep_;
    bool truncate_;
    std::string bytes_;
    std::int64_t count_ = 0;
    bool exceeded_ = false;
};

std::string describe(QPDFObjectHandle& stream, const char* what) {
    const QPDFObjGen id = stream.getObjGen();
    return id.getObj() == 0 ? std::string(what) : std::string(what) + " (object " + id.unparse(' ') + ")";
}

bool hasFilters(QPDFObjectHandle& stream) {
    QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
    return filter.isName() || (filter.isArray() && filter.getArrayNItems() > 0);
}

} // namespace

std::string readStream(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, std::size_t maxBytes) {
    if (!stream.isStream())
        throw Error(kErrorDamaged, "object is not a stream");
    CappedSink sink(maxBytes, true);
    bool filtered = false;
    const bool ok = stream.pipeStreamData(&sink, &filtered, 0, level, true);
    if (sink.exceeded())
        throw Error(kErrorLimit, describe(stream, "stream data larger than allowed"));
    if (!ok)
        throw Error(kErrorDamaged, describe(stream, "stream data cannot be read"));
    if (level != qpdf_dl_none && !filtered && hasFilters(stream))
        throw Error(kErrorUnsupported, describe(stream, "stream filter not supported"));
    return sink.takeBytes();
}

std::string readStreamPrefix(QPDFObjectHandle stream, std::size_t maxBytes) {
    if (!stream.isStream())
        throw Error(kErrorDamaged, "object is not a stream");
    CappedSink sink(maxBytes, true, true);
    if (!stream.pipeStreamData(&sink, nullptr, 0, qpdf_dl_none, true) && !sink.exceeded())
        throw Error(kErrorDamaged, "stream data cannot be read");
    return sink.takeBytes();
}

std::int64_t storedStreamLength(QPDFObjectHandle stream) {
    if (!stream.isStream())
        throw Error(kErrorDamaged, "object is not a stream");
    CappedSink sink(0, false);
    if (!stream.pipeStreamData(&sink, nullptr, 0, qpdf_dl_none, true))
        throw Error(kErrorDamaged, "stream data cannot be read");
    return sink.count();
}

} // namespace pdflib::detail
