/*
 * Hands out one shared parsed form per content stream, keyed by object id. get looks among the
 * held streams, then among those still alive somewhere, and only then reads, charges the budget
 * and parses. live_ holds weak pointers and keeps nothing alive; that is left to the callers, to
 * kept_ within its byte limit, and to held_ for edited streams until forget.
 */
#include "platform/pdflib/ParsedStreams_p.h"

#include <algorithm>

#include "platform/pdflib/ContentModel_p.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/StreamReading_p.h"
#include "platform/pdflib/WorkBudget_p.h"

namespace pdflib::detail {

namespace {

// A content stream decoded whole; larger ones are refused rather than read.
constexpr std::size_t kMaxContentStreamBytes = std::size_t(256) << 20;
// What the parsed forms kept between uses may take together.
constexpr std::size_t kMaxKeptBytes = std::size_t(32) << 20;

} // namespace

std::string contentBytes(QPDFObjectHandle stream) {
    return readStream(stream, qpdf_dl_specialized, kMaxContentStreamBytes);
}

std::shared_ptr<ParsedStream> ParsedStreams::get(QPDFObjectHandle stream) {
    const QPDFObjGen id = stream.getObjGen();
    if (const auto held = held_.find(id); held != held_.end())
        return held->second;
    // This creates an empty slot when there is none. If reading or parsing throws, the slot stays
    // empty and the next get tries again.
    std::weak_ptr<ParsedStream>& slot = live_[id];
    if (std::shared_ptr<ParsedStream> live = slot.lock())
        return live;
    auto parsed = std::make_shared<ParsedStream>();
    parsed->stream = stream;
    parsed->withText = withText_;
    // Read no further than the budget reaches: a stream past it is not inflated whole first.
    const std::uint64_t left = budget_.contentLeft();
    try {
        parsed->bytes = readStream(stream, qpdf_dl_specialized,
                                   static_cast<std::size_t>(std::min<std::uint64_t>(kMaxContentStreamBytes, left)));
    } catch (const Error& error) {
        // The smaller limit decides whose error is reported. With 10 MiB of budget left, a 12 MiB
        // stream stops at 10 MiB, and charging left + 1 overdraws the budget; with 256 MiB or more
        // left, the stream's own cap was hit and its error goes on.
        if (error.code() == kErrorLimit && left < kMaxContentStreamBytes)
            budget_.readContent(left + 1); // spent: throws the budget's error
        throw;
    }
    budget_.readContent(parsed->bytes.size());
    parseContentStream(*parsed);
    // Swapping with an empty string releases the memory, which clear would keep allocated.
    std::string().swap(parsed->bytes);
    slot = parsed;
    // Nothing is evicted to make room: with 30 MiB kept, a 3 MiB form is left to its users, yet a
    // later 2 MiB form still fits.
    if (keptBytes_ + parsed->footprint <= kMaxKeptBytes) {
        keptBytes_ += parsed->footprint;
        kept_.push_back(parsed);
    }
    return parsed;
}

void ParsedStreams::hold(const std::shared_ptr<ParsedStream>& stream) {
    held_.emplace(stream->stream.getObjGen(), stream);
}

std::vector<std::shared_ptr<ParsedStream>> ParsedStreams::held() const {
    std::vector<std::shared_ptr<ParsedStream>> streams;
    for (const auto& [id, stream] : held_)
        streams.push_back(stream);
    return streams;
}

void ParsedStreams::forget(const ParsedStream& stream) {
    const QPDFObjGen id = stream.stream.getObjGen();
    held_.erase(id);
    live_.erase(id);
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
        if (it->get() == &stream) {
            // The footprint is read before the erase, which may free the stream.
            keptBytes_ -= stream.footprint;
            kept_.erase(it);
            break;
        }
}

} // namespace pdflib::detail
