/*
 * Turns a page's content streams into a content model and puts changed operators back into the
 * streams they came from. Page::content parses the streams through the state's ParsedStreams and
 * passes them, with that state, to buildContent. changed and writeBack look only at the streams
 * being held, so an edit counts only if its stream was handed to ParsedStreams::hold.
 */
#include "platform/pdflib/PageContent.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include "platform/pdflib/ContentModel_p.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Document_p.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/Guard_p.h"
#include "platform/pdflib/Object_p.h"
#include "platform/pdflib/Page.h"

namespace pdflib {

using detail::guarded;

PageContent::State::State(Document::Impl& document)
    : qpdf(document.qpdf.get()), replacedImages(document.replacedImages), budget(document.budget),
      streams(document.budget, false) {}

void PageContent::State::count() {
    // The element that reaches kMaxElementsPerPage still passes; the next one throws before it is
    // charged to the budget.
    if (++elements > kMaxElementsPerPage)
        throw Error(kErrorLimit, "page content has too many elements");
    budget.place();
}

PageContent::PageContent(std::shared_ptr<State> state, Content content)
    : state_(std::move(state)), content_(std::move(content)) {}

PageContent::~PageContent() = default;

bool PageContent::changed() const {
    for (const auto& stream : state_->streams.held())
        if (!stream->edits.empty())
            return true;
    return false;
}

void PageContent::writeBack() {
    guarded([&] {
        // held returns a copy, so forget can drop entries during the loop and the stream stays
        // alive while it is used. If a replacement throws, the streams before it are already
        // rewritten and forgotten, while the rest stay held with their edits.
        for (const auto& stream : state_->streams.held()) {
            if (stream->edits.empty())
                continue;
            QPDFObjectHandle target = stream->stream;
            // The bytes are decoded again because the parsed form let them go after parsing. The
            // null filter and parameters remove the old ones, since the new bytes are stored
            // unencoded.
            target.replaceStreamData(detail::rewrittenBytes(*stream, detail::contentBytes(target)),
                                     QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
            // The parsed form's offsets belong to the old bytes: a later list reads the stream anew.
            state_->streams.forget(*stream);
        }
    });
}

std::unique_ptr<PageContent> Page::content() const {
    return guarded([&] {
        auto state = std::make_shared<PageContent::State>(*document_->impl_);
        document_->impl_->requireReadablePage(detail::unwrap(dictionary_), index_);
        QPDFPageObjectHelper page(detail::unwrap(dictionary_));
        std::vector<std::shared_ptr<detail::ParsedStream>> streams;
        auto chain = std::make_shared<std::vector<QPDFObjGen>>();
        // Entries that are not streams are skipped. Both lists grow together, so an index means
        // the same stream in each.
        for (QPDFObjectHandle stream : page.getPageContents()) {
            if (!stream.isStream())
                continue;
            streams.push_back(state->streams.get(stream));
            chain->push_back(stream.getObjGen());
        }
        Content content =
            detail::buildContent(state, streams, page.getAttribute("/Resources", false), std::move(chain));
        return ContentAccess::pageContent(std::move(state), std::move(content));
    });
}

} // namespace pdflib
