// Inside the layer: the content streams one walk has parsed (a page's content model, or the
// font walk of a document). A stream is read and parsed once while some list still uses it, or
// while it fits what is kept between uses, so a form drawn again is seldom read again and the
// forms a walk is done with do not pile up. A stream's bytes are let go once it is parsed.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace pdflib::detail {

struct ParsedStream;
class WorkBudget;

class ParsedStreams {
public:
    ParsedStreams(WorkBudget& budget, bool withText) : budget_(budget), withText_(withText) {}

    // The stream parsed, its bytes counted against the budget when it is read. Throws Error
    // (kErrorLimit past the stream's size cap or the budget; other codes when it cannot be read).
    std::shared_ptr<ParsedStream> get(QPDFObjectHandle stream);
    // Keeps a stream whose operators were changed until forget, whatever its size.
    void hold(const std::shared_ptr<ParsedStream>& stream);
    // The streams held, each once.
    std::vector<std::shared_ptr<ParsedStream>> held() const;
    // After the stream was written anew: its parsed form belongs to the old bytes.
    void forget(const ParsedStream& stream);

private:
    WorkBudget& budget_;
    bool withText_;
    std::map<QPDFObjGen, std::weak_ptr<ParsedStream>> live_;
    std::vector<std::shared_ptr<ParsedStream>> kept_; // the first ones, while they fit
    std::size_t keptBytes_ = 0;
    std::map<QPDFObjGen, std::shared_ptr<ParsedStream>> held_;
};

// The stream's content bytes, as parsed (a decoded stream larger than the cap is refused).
std::string contentBytes(QPDFObjectHandle stream);

} // namespace pdflib::detail
