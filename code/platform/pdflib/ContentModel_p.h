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
#include "platform/pdflib/PageContent.h"

namespace pdflib {

namespace detail {

// A BMC or BDC operator with its operands, and where they are in the stream's bytes.
struct MarkedOperator {
    std::string tag;
    QPDFObjectHandle properties; // the inline dictionary, or the name of a /Properties resource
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
    std::string bytes; // decoded
    bool withText = false;
    bool complete = false; // read to its end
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
// (kErrorLimit) for a stream with more operators than a page may have elements many times over.
void parseContentStream(ParsedStream& stream);

// The stream's bytes with the edited operators written anew.
std::string rewrittenBytes(const ParsedStream& stream);

} // namespace detail

struct PageContent::State {
    QPDF* qpdf = nullptr;
    std::shared_ptr<std::set<QPDFObjGen>> replacedImages; // the document's
    std::map<QPDFObjGen, std::shared_ptr<detail::ParsedStream>> streams;
    std::size_t elements = 0;

    // The stream read and parsed once per page.
    std::shared_ptr<detail::ParsedStream> parsed(QPDFObjectHandle stream);
    // Counts elements handed out; throws past kMaxElementsPerPage.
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
    QPDFObjectHandle resources;                   // what names in the nested content resolve against
    std::vector<QPDFObjGen> chain;                // streams drawing this element, outermost first
    std::shared_ptr<detail::ParsedStream> source; // containers: the stream holding the operator
    std::uint32_t marked = 0;
    QPDFObjectHandle properties;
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
                     const std::vector<QPDFObjGen>& chain);

} // namespace detail
} // namespace pdflib
