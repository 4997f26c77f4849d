#include "platform/pdflib/PageContent.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include "platform/pdflib/ContentModel_p.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Document_p.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/Guard_p.h"
#include "platform/pdflib/Object_p.h"
#include "platform/pdflib/Page.h"
#include "platform/pdflib/StreamReading_p.h"

namespace pdflib {

using detail::guarded;

namespace {

// A content stream decoded whole; larger ones are refused rather than read.
constexpr std::size_t kMaxContentStreamBytes = std::size_t(256) << 20;

} // namespace

std::shared_ptr<detail::ParsedStream> PageContent::State::parsed(QPDFObjectHandle stream) {
    auto& slot = streams[stream.getObjGen()];
    if (!slot) {
        auto parsed = std::make_shared<detail::ParsedStream>();
        parsed->stream = stream;
        parsed->bytes = detail::readStream(stream, qpdf_dl_specialized, kMaxContentStreamBytes);
        detail::parseContentStream(*parsed);
        slot = parsed;
    }
    return slot;
}

void PageContent::State::count() {
    if (++elements > kMaxElementsPerPage)
        throw Error(kErrorLimit, "page content has too many elements");
}

PageContent::PageContent(std::shared_ptr<State> state, Content content)
    : state_(std::move(state)), content_(std::move(content)) {}

PageContent::~PageContent() = default;

bool PageContent::changed() const {
    for (const auto& [id, stream] : state_->streams)
        if (!stream->edits.empty())
            return true;
    return false;
}

void PageContent::writeBack() {
    guarded([&] {
        for (auto it = state_->streams.begin(); it != state_->streams.end();) {
            const detail::ParsedStream& stream = *it->second;
            if (stream.edits.empty()) {
                ++it;
                continue;
            }
            QPDFObjectHandle target = stream.stream;
            target.replaceStreamData(detail::rewrittenBytes(stream), QPDFObjectHandle::newNull(),
                                     QPDFObjectHandle::newNull());
            // The parsed form's offsets belong to the old bytes: a later list reads the stream anew.
            it = state_->streams.erase(it);
        }
    });
}

std::unique_ptr<PageContent> Page::content() const {
    return guarded([&] {
        auto state = std::make_shared<PageContent::State>();
        state->qpdf = document_->impl_->qpdf.get();
        state->replacedImages = document_->impl_->replacedImages;
        QPDFPageObjectHelper page(detail::unwrap(dictionary_));
        std::vector<std::shared_ptr<detail::ParsedStream>> streams;
        std::vector<QPDFObjGen> chain;
        for (QPDFObjectHandle stream : page.getPageContents()) {
            if (!stream.isStream())
                continue;
            streams.push_back(state->parsed(stream));
            chain.push_back(stream.getObjGen());
        }
        Content content = detail::buildContent(state, streams, page.getAttribute("/Resources", false), chain);
        return ContentAccess::pageContent(std::move(state), std::move(content));
    });
}

} // namespace pdflib
