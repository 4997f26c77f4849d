// Inside the layer: the parsed form of content streams, shared by all lists a page builds from
// them, and the state of one page's content.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "platform/pdflib/Content.h"
#include "platform/pdflib/Document_p.h"
#include "platform/pdflib/PageContent.h"
#include "platform/pdflib/ParsedStreams_p.h"

namespace pdflib {

namespace detail {

// A BMC or BDC operator with its operands, and where they are in the stream's bytes.
struct MarkedOperator {
    std::string tag;
    // The property list as written (an inline dictionary), or the name of a /Properties resource;
    // read only when asked for, since most containers' never are.
    std::string properties;
    bool propertiesNamed = false;
    bool hasProperties = false;  // BDC
    std::size_t begin = 0, end = 0;
    std::size_t propertiesBegin = 0, propertiesEnd = 0;
};

struct InlineImage {
    QPDFObjectHandle dictionary; // as written
    std::string data;
};

// The operators of a content stream that matter to the model, in order. Each op indexes the
// side table of its kind, which keeps the common ones (q, Q) small.
struct ParsedStream {
    // SetFont (Tf), ShowText (Tj, ', ", TJ) and SetState (gs) are read only withText.
    enum Kind : std::uint8_t {
        Save,
        Restore,
        Concat,
        Draw,
        DrawInline,
        BeginMarked,
        EndMarked,
        SetFont,
        ShowText,
        SetState
    };
    struct Op {
        Kind kind;
        std::uint32_t index;
    };
    struct Edit {
        std::string tag;
        bool keepProperties = true;
    };

    QPDFObjectHandle stream;
    std::string bytes; // decoded; let go once parsed
    bool withText = false;
    bool complete = false;     // read to its end
    std::size_t footprint = 0; // about what the tables below take
    std::vector<Op> ops;
    std::vector<Matrix> matrices;       // cm
    std::vector<std::string> names;     // Do, Tf, gs
    std::vector<std::string> texts;     // the string bytes a text operator shows
    std::vector<MarkedOperator> marked; // BMC, BDC
    std::vector<InlineImage> inlineImages;
    std::map<std::uint32_t, Edit> edits; // by index into marked
};

// Reads the operators of stream.bytes into the tables. Content that cannot be tokenised ends
// the reading quietly (what came before is kept; the bytes stay as they are). Throws Error
// (kErrorLimit) for a stream whose tables would take more than kMaxParsedBytes.
void parseContentStream(ParsedStream& stream);
inline constexpr std::size_t kMaxParsedBytes = std::size_t(128) << 20;

// The stream's bytes (as it was parsed from) with the edited operators written anew.
std::string rewrittenBytes(const ParsedStream& stream, const std::string& bytes);

} // namespace detail

struct PageContent::State {
    explicit State(Document::Impl& document);

    QPDF* qpdf;
    std::shared_ptr<std::set<QPDFObjGen>> replacedImages; // the document's
    detail::WorkBudget& budget;
    detail::ParsedStreams streams;
    std::size_t elements = 0;

    // Counts an element handed out, against the page's kMaxElementsPerPage and the document's
    // budget; throws past either.
    void count();
};

struct Element::Data {
    // Lets the children go level by level, not by recursion: marked content may nest as deep as a
    // page has elements.
    ~Data();

    ElementType type = ElementType::Image;
    Matrix matrix;
    std::shared_ptr<PageContent::State> page;
    std::optional<pdflib::Image> image;
    QPDFObjectHandle xobject;                     // forms and XObjects
    QPDFObjectHandle resources;                   // what names in the nested content (a container's properties) resolve against
    std::shared_ptr<const std::vector<QPDFObjGen>> chain; // streams drawing this element, outermost first
    std::shared_ptr<detail::ParsedStream> source; // containers: the stream holding the operator
    std::uint32_t marked = 0;
    Content children;
};

struct ContentAccess {
    static Element element(std::shared_ptr<Element::Data> data) { return Element(std::move(data)); }
    static Content content(std::shared_ptr<std::vector<Element>> elements) {
        return Content(std::move(elements));
    }
    static Element::Data& data(const Element& element) { return *element.data_; }
    static const std::shared_ptr<Element::Data>& handle(const Element& element) { return element.data_; }
    static std::shared_ptr<std::vector<Element>> release(Content& content) { return std::move(content.elements_); }
    static std::unique_ptr<PageContent> pageContent(std::shared_ptr<PageContent::State> state,
                                                    Content content) {
        return std::unique_ptr<PageContent>(new PageContent(std::move(state), std::move(content)));
    }
};

namespace detail {

// The list drawn by the streams in turn, names resolving against the resources; chain holds the
// streams above, the streams themselves included.
Content buildContent(const std::shared_ptr<PageContent::State>& page,
                     const std::vector<std::shared_ptr<ParsedStream>>& streams, QPDFObjectHandle resources,
                     std::shared_ptr<const std::vector<QPDFObjGen>> chain);

} // namespace detail
} // namespace pdflib
