/*
 * Builds a tree of drawn elements from parsed content streams, and lets the tags and properties of
 * marked content be changed. Builder walks the operators with a current matrix, a stack of saved
 * matrices and a stack of open containers; an element lands in the innermost open list with the
 * matrix of that moment. Containers are filled while their stream is walked, but a form's content
 * is built only when Element::content asks for it. Changes are not made in the tree: they are
 * stored in the parsed stream under the operator's index, where tag and properties look first.
 */
#include "platform/pdflib/Content.h"

#include <algorithm>

#include "platform/pdflib/ContentModel_p.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/Guard_p.h"
#include "platform/pdflib/Image_p.h"
#include "platform/pdflib/Object_p.h"

namespace pdflib {

using detail::guarded;
using detail::ParsedStream;

namespace {

// Graphics state saves kept; deeper saves are counted so that their restores still pair up.
constexpr std::size_t kMaxSavedStates = 1024;

// Falls back on identity as a whole: one entry that is not a number discards the other five as
// well.
Matrix matrixOf(QPDFObjectHandle array) {
    if (!array.isArray() || array.getArrayNItems() != 6)
        return Matrix::identity();
    double v[6];
    for (int i = 0; i < 6; ++i) {
        QPDFObjectHandle item = array.getArrayItem(i);
        if (!item.isNumber())
            return Matrix::identity();
        v[i] = item.getNumericValue();
    }
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

QPDFObjectHandle resourceOf(QPDFObjectHandle resources, const char* category, const std::string& name) {
    if (!resources.isDictionary())
        return QPDFObjectHandle::newNull();
    QPDFObjectHandle group = resources.getKey(category);
    return group.isDictionary() ? group.getKey(name) : QPDFObjectHandle::newNull();
}

// Turns the operators of the streams into elements.
class Builder {
public:
    Builder(const std::shared_ptr<PageContent::State>& page, QPDFObjectHandle resources,
            std::shared_ptr<const std::vector<QPDFObjGen>> chain)
        : page_(page), resources_(std::move(resources)), chain_(std::move(chain)) {
        lists_.push_back(std::make_shared<std::vector<Element>>());
    }

    void add(const std::shared_ptr<ParsedStream>& stream) {
        // Charged for the whole stream before any of its operators is turned into elements.
        page_->budget.readContent(stream->ops.size());
        for (const ParsedStream::Op& op : stream->ops) {
            switch (op.kind) {
            case ParsedStream::Save:
                if (saved_.size() < kMaxSavedStates)
                    saved_.push_back(ctm_);
                else
                    ++unsaved_;
                break;
            case ParsedStream::Restore:
                // Uncounted states are the innermost, so they are undone first. After 1026 saves,
                // 1024 matrices are kept and 2 are counted: the first two restores only lower the
                // count, the third pops a matrix. Restores without a save are ignored.
                if (unsaved_ > 0)
                    --unsaved_;
                else if (!saved_.empty()) {
                    ctm_ = saved_.back();
                    saved_.pop_back();
                }
                break;
            case ParsedStream::Concat:
                // The new matrix goes on the left: it applies to points before the matrix in force
                // so far.
                ctm_ = stream->matrices[op.index] * ctm_;
                break;
            case ParsedStream::Draw:
                draw(stream->names[op.index]);
                break;
            case ParsedStream::DrawInline:
                drawInline(stream->inlineImages[op.index]);
                break;
            case ParsedStream::BeginMarked:
                begin(stream, op.index);
                break;
            case ParsedStream::EndMarked:
                // The first list is the content itself and must stay, as element and result depend
                // on it; surplus end operators are ignored. A container never closed needs no
                // repair, because it was attached when it was opened.
                if (lists_.size() > 1)
                    lists_.pop_back();
                break;
            case ParsedStream::SetFont:
            case ParsedStream::ShowText:
            case ParsedStream::SetState:
                break; // read only by the font walk
            }
        }
    }

    Content result() const { return ContentAccess::content(lists_.front()); }

private:
    // Puts the element in the open list at once and returns its shared data, so callers fill in
    // the remaining fields afterwards. The matrix is the current one until a caller replaces it.
    std::shared_ptr<Element::Data> element(ElementType type) {
        page_->count();
        auto data = std::make_shared<Element::Data>();
        data->type = type;
        data->matrix = ctm_;
        data->page = page_;
        data->chain = chain_;
        lists_.back()->push_back(ContentAccess::element(data));
        return data;
    }

    void draw(const std::string& name) {
        QPDFObjectHandle xobject = resourceOf(resources_, "/XObject", name);
        if (!xobject.isStream())
            return; // nothing by that name: nothing is drawn
        QPDFObjectHandle subtype = xobject.getDict().getKey("/Subtype");
        if (subtype.isNameAndEquals("/Image")) {
            auto image = std::make_shared<Image::Data>();
            image->qpdf = page_->qpdf;
            image->replaced = page_->replacedImages;
            image->object = xobject;
            image->dictionary = xobject.getDict();
            image->resources = resources_;
            image->external = true;
            element(ElementType::Image)->image = ImageAccess::make(image);
            return;
        }
        const bool form = subtype.isNameAndEquals("/Form");
        auto data = element(form ? ElementType::Form : ElementType::XObject);
        data->xobject = xobject;
        QPDFObjectHandle own = xobject.getDict().getKey("/Resources");
        // A form without resources of its own uses those of the content that draws it.
        data->resources = own.isDictionary() || !form ? own : resources_;
        // The form's own matrix applies first, then the one in force where it is drawn. A missing
        // or malformed /Matrix counts as identity.
        if (form)
            data->matrix = matrixOf(xobject.getDict().getKey("/Matrix")) * ctm_;
    }

    void drawInline(const detail::InlineImage& inlineImage) {
        auto image = std::make_shared<Image::Data>();
        image->qpdf = page_->qpdf;
        // The dictionary is kept twice: as written in the stream, and expanded for reading the
        // image's entries.
        image->object = inlineImage.dictionary;
        image->dictionary = detail::expandInlineDictionary(inlineImage.dictionary);
        image->resources = resources_;
        image->inlineData = inlineImage.data;
        element(ElementType::Image)->image = ImageAccess::make(image);
    }

    void begin(const std::shared_ptr<ParsedStream>& stream, std::uint32_t index) {
        auto data = element(ElementType::Container);
        // Marked content does not change the coordinate system, and the children already carry the
        // full current matrix. Giving the container that matrix too would invite applying it
        // twice.
        data->matrix = Matrix::identity();
        // Stream and index together name the begin operator; tag, properties and editOf use them
        // to find the original and its changes.
        data->source = stream;
        data->marked = index;
        data->resources = resources_;
        // The container and the stack of open lists get the same list, so elements that follow
        // become its children until the matching end operator.
        auto children = std::make_shared<std::vector<Element>>();
        data->children = ContentAccess::content(children);
        lists_.push_back(children);
    }

    std::shared_ptr<PageContent::State> page_;
    QPDFObjectHandle resources_;
    std::shared_ptr<const std::vector<QPDFObjGen>> chain_;
    Matrix ctm_;
    std::vector<Matrix> saved_;
    std::size_t unsaved_ = 0;
    std::vector<std::shared_ptr<std::vector<Element>>> lists_; // the open containers' lists
};

} // namespace

Content detail::buildContent(const std::shared_ptr<PageContent::State>& page,
                             const std::vector<std::shared_ptr<ParsedStream>>& streams,
                             QPDFObjectHandle resources, std::shared_ptr<const std::vector<QPDFObjGen>> chain) {
    Builder builder(page, std::move(resources), std::move(chain));
    // One builder for all the streams: the matrix, the saves and the open containers carry over
    // from one stream to the next, as when a page splits its content in the middle of a container.
    for (const auto& stream : streams)
        builder.add(stream);
    return builder.result();
}

// Starts with an empty list rather than a null one.
Content::Content() : elements_(std::make_shared<std::vector<Element>>()) {}

// Takes nested lists apart in a loop instead of letting destructors call each other, since deeply
// nested marked content could otherwise exhaust the stack. The children of an element held only by
// its list are moved to the work list before that element goes, so its own destructor finds
// nothing left to walk. Elements and lists with other holders are left whole.
Element::Data::~Data() {
    std::vector<std::shared_ptr<std::vector<Element>>> lists;
    lists.push_back(ContentAccess::release(children));
    while (!lists.empty()) {
        const std::shared_ptr<std::vector<Element>> list = std::move(lists.back());
        lists.pop_back();
        if (!list || list.use_count() > 1)
            continue; // still held elsewhere: its last holder lets it go
        for (const Element& element : *list)
            if (ContentAccess::handle(element).use_count() == 1)
                lists.push_back(ContentAccess::release(ContentAccess::data(element).children));
    } // each list goes here, its elements' children already taken
}

ElementType Element::type() const {
    return data_->type;
}

Matrix Element::matrix() const {
    return data_->matrix;
}

Image Element::image() const {
    if (!data_->image)
        throw Error(kErrorGeneral, "not an image element");
    return *data_->image;
}

Object Element::xobject() const {
    // Null for containers, and also for images, whose stream is kept in the image's own data.
    return detail::wrap(data_->xobject.isStream() ? data_->xobject : QPDFObjectHandle::newNull());
}

Content Element::content() const {
    return guarded([&] {
        if (data_->type == ElementType::Container)
            return data_->children;
        if (data_->type == ElementType::Image)
            return Content();
        const QPDFObjGen id = data_->xobject.getObjGen();
        const std::vector<QPDFObjGen>& above = *data_->chain;
        // The chain holds the ids of the forms being expanded on the way down. With 5 and 9 in it,
        // a form 9 that draws form 5 again gets empty content, which ends the cycle. The same form
        // drawn twice side by side is not affected.
        if (std::find(above.begin(), above.end(), id) != above.end())
            return Content(); // already being drawn further up
        if (above.size() >= kMaxFormNesting)
            throw Error(kErrorLimit, "forms nested too deeply");
        // Copied rather than extended, because sibling elements share the chain above them.
        auto chain = std::make_shared<std::vector<QPDFObjGen>>(above);
        chain->push_back(id);
        // The form's matrix is not handed on, so elements inside have matrices relative to the
        // form; a caller who wants page coordinates must combine them with matrix().
        return detail::buildContent(data_->page, {data_->page->streams.get(data_->xobject)}, data_->resources,
                                    std::move(chain));
    });
}

std::string Element::tag() const {
    if (data_->type != ElementType::Container)
        return {};
    const auto& edits = data_->source->edits;
    const auto edit = edits.find(data_->marked);
    return edit != edits.end() ? edit->second.tag : data_->source->marked[data_->marked].tag;
}

Object Element::properties() const {
    if (data_->type != ElementType::Container)
        return Object();
    const auto& edits = data_->source->edits;
    const auto edit = edits.find(data_->marked);
    // A removed property list is checked first, so neither the resources nor the original operator
    // can bring it back.
    if (edit != edits.end() && !edit->second.keepProperties)
        return Object();
    const detail::MarkedOperator& m = data_->source->marked[data_->marked];
    if (!m.hasProperties)
        return Object();
    // A named list is looked up in the resources that were in force at the operator; one written
    // in place is parsed from its text on each call.
    if (m.propertiesNamed)
        return guarded([&] { return detail::wrap(resourceOf(data_->resources, "/Properties", m.properties)); });
    try {
        return detail::wrap(QPDFObjectHandle::parse(m.properties, "marked-content properties"));
    } catch (const std::exception&) {
        return Object(); // a property list that cannot be read is none
    }
}

namespace {

// Finds or starts the change record for a container's operator. The record belongs to the parsed
// stream, so other elements built from that same parsed stream see the change too.
ParsedStream::Edit& editOf(Element::Data& data) {
    if (data.type != ElementType::Container)
        throw Error(kErrorGeneral, "not a container");
    data.page->streams.hold(data.source); // kept until written, however large
    auto [edit, added] = data.source->edits.try_emplace(data.marked);
    // A new record takes over the original tag; otherwise removing only the properties would leave
    // tag() with an empty name. An existing record is kept, so setTag and removeProperties add up
    // in either order.
    if (added)
        edit->second.tag = data.source->marked[data.marked].tag;
    return edit->second;
}

} // namespace

void Element::setTag(const std::string& tag) {
    editOf(*data_).tag = tag;
}

void Element::removeProperties() {
    editOf(*data_).keepProperties = false;
}

} // namespace pdflib
