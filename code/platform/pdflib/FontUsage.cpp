/*
 * Two passes run from the constructor. The first replays each page's content operators with a
 * current font that saves, restores, font settings and form draws change, and sets a flag in uses_
 * for every code shown. The second scans all objects of the file for resources the first did not
 * account for and puts their fonts' programs in untouchable_. The order matters, because the scan
 * skips the pages and forms the walk entered in pagesAndForms_. The results have different keys:
 * uses_ goes by font dictionary, untouchable_ by program stream.
 */
#include "platform/pdflib/FontUsage_p.h"

#include <memory>
#include <optional>

#include <qpdf/QPDFPageObjectHelper.hh>

#include "platform/pdflib/ContentModel_p.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/Font.h"
#include "platform/pdflib/Object_p.h"
#include "platform/pdflib/WorkBudget_p.h"

namespace pdflib::detail {

namespace {

// Pages draw at depth 0, so 32 forms may nest and a 33rd throws.
constexpr int kMaxFormDepth = 32;
// Counts form and font pairs over the whole document, since walkedForms_ is never cleared.
constexpr std::size_t kMaxFormWalks = 100000;
constexpr std::size_t kMaxSavedStates = 4096;
// Counts only direct containers nested inside one indirect object, since indirect values are not
// followed.
constexpr int kMaxScanDepth = 8;

// A missing group or name gives null like a wrong type does, so callers only test the type of what
// they get.
QPDFObjectHandle entry(QPDFObjectHandle dictionary, const char* group, const std::string& name) {
    if (!dictionary.isDictionary())
        return QPDFObjectHandle::newNull();
    QPDFObjectHandle table = dictionary.getKey(group);
    return table.isDictionary() ? table.getKey(name) : QPDFObjectHandle::newNull();
}

// The font an ExtGState's /Font entry sets; null when it sets none.
QPDFObjectHandle stateFont(QPDFObjectHandle state) {
    // The entry is an array of font and size; only the font matters here.
    QPDFObjectHandle font = state.isDictionary() ? state.getKey("/Font") : QPDFObjectHandle::newNull();
    return font.isArray() && font.getArrayNItems() > 0 ? font.getArrayItem(0) : QPDFObjectHandle::newNull();
}

} // namespace

QPDFObjectHandle descendantFont(QPDFObjectHandle font) {
    const std::optional<Font> descendant = Font(wrap(font)).descendant();
    return descendant ? unwrap(descendant->dictionary()) : QPDFObjectHandle::newNull();
}

// A Type0 font has no descriptor of its own, so the search moves to its descendant first. Fonts
// with only a /FontFile program give null.
QPDFObjectHandle fontProgram(QPDFObjectHandle font) {
    if (!font.isDictionary())
        return QPDFObjectHandle::newNull();
    if (font.getKey("/Subtype").isNameAndEquals("/Type0"))
        font = descendantFont(font);
    QPDFObjectHandle descriptor = font.isDictionary() ? font.getKey("/FontDescriptor") : font;
    if (!descriptor.isDictionary())
        return QPDFObjectHandle::newNull();
    for (const char* key : {"/FontFile2", "/FontFile3"})
        if (QPDFObjectHandle program = descriptor.getKey(key); program.isStream())
            return program;
    return QPDFObjectHandle::newNull();
}

// Refuses a partly parsed stream, because codes shown after the break would be missing from uses_
// and look unused.
std::shared_ptr<ParsedStream> FontUsage::read(QPDFObjectHandle stream) {
    std::shared_ptr<ParsedStream> parsed = parsed_.get(stream);
    if (!parsed->complete)
        throw Error(kErrorDamaged, "content stream cannot be read to its end");
    return parsed;
}

FontUsage::FontUsage(QPDF& qpdf, WorkBudget& budget) : qpdf_(qpdf), budget_(budget), parsed_(budget, true) {
    for (QPDFObjectHandle page : qpdf_.getAllPages())
        walkPage(page);
    for (QPDFObjectHandle object : qpdf_.getAllObjects())
        scanObject(object, true, 0);
}

// Resources are asked for through the helper because a page can inherit them from its /Pages
// ancestors; false keeps qpdf from copying shared ones into the page. The walk starts with a null
// font, so text shown before any font is set records nothing.
void FontUsage::walkPage(QPDFObjectHandle page) {
    pagesAndForms_.insert(page.getObjGen());
    QPDFPageObjectHelper helper(page);
    std::vector<QPDFObjectHandle> streams;
    for (QPDFObjectHandle stream : helper.getPageContents())
        if (stream.isStream())
            streams.push_back(stream);
    walkStreams(streams, helper.getAttribute("/Resources", false), QPDFObjectHandle::newNull(), 0);
}

// The page's streams are one content: the graphics state runs on from one to the next.
void FontUsage::walkStreams(const std::vector<QPDFObjectHandle>& streams, QPDFObjectHandle resources,
                            QPDFObjectHandle font, int depth) {
    // The stack belongs to this call, and font is a copy: a form can neither pop its caller's
    // states nor change the caller's font.
    std::vector<QPDFObjectHandle> saved;
    for (const QPDFObjectHandle& stream : streams) {
        // The pointer is held through the loop because a Draw comes back into read() while these
        // operators are still being walked.
        const std::shared_ptr<ParsedStream> parsed = read(stream);
        const ParsedStream& content = *parsed;
        budget_.readContent(content.ops.size());
        for (const ParsedStream::Op& op : content.ops) {
            switch (op.kind) {
            case ParsedStream::Save:
                if (saved.size() >= kMaxSavedStates)
                    throw Error(kErrorLimit, "graphics states nest too deep");
                saved.push_back(font);
                break;
            case ParsedStream::Restore:
                // A restore without a matching save leaves the font as it is.
                if (!saved.empty()) {
                    font = saved.back();
                    saved.pop_back();
                }
                break;
            case ParsedStream::SetFont:
                // A name the resources lack makes the font null, so the text after it is not
                // counted for the previous font.
                font = entry(resources, "/Font", content.names[op.index]);
                break;
            case ParsedStream::SetState:
                if (QPDFObjectHandle set = stateFont(entry(resources, "/ExtGState", content.names[op.index]));
                    !set.isNull())
                    font = set;
                break;
            case ParsedStream::ShowText:
                if (font.isDictionary())
                    record(font, content.texts[op.index]);
                break;
            case ParsedStream::Draw:
                drawForm(entry(resources, "/XObject", content.names[op.index]), resources, font, depth);
                break;
            default:
                break;
            }
        }
    }
}

void FontUsage::drawForm(QPDFObjectHandle form, QPDFObjectHandle resources, QPDFObjectHandle font, int depth) {
    if (!form.isStream() || !form.getDict().getKey("/Subtype").isNameAndEquals("/Form"))
        return;
    // A form is drawn with the font of the content that draws it.
    if (!walkedForms_.insert({form.getObjGen(), font.getObjGen()}).second)
        return;
    // The pair is already entered at this point, so a form that draws itself with an unchanged
    // font returns above instead of recursing. One drawn with font A, then B, then A again is
    // walked twice.
    if (depth >= kMaxFormDepth || walkedForms_.size() > kMaxFormWalks)
        throw Error(kErrorLimit, "forms nest too deep");
    pagesAndForms_.insert(form.getObjGen());
    // A form without resources of its own looks names up in those of the content drawing it.
    QPDFObjectHandle own = form.getDict().getKey("/Resources");
    walkStreams({form}, own.isDictionary() ? own : resources, font, depth + 1);
}

// Sets a flag for each code in the text. With a Type0 font the bytes 01 41 mark code 321, and an
// odd last byte marks nothing.
void FontUsage::record(QPDFObjectHandle font, const std::string& text) {
    // A direct font has no object number to serve as key in uses_, so its program is kept whole
    // instead.
    if (!font.isIndirect()) {
        markUntouchable(font);
        return;
    }
    FontUse& use = uses_[font.getObjGen()];
    const bool composite = font.getKey("/Subtype").isNameAndEquals("/Type0");
    // Empty codes mean the entry was just created; later calls only add flags to the same table.
    if (use.codes.empty()) {
        use.font = font;
        use.codes.resize(composite ? 65536 : 256);
    }
    if (!composite) {
        // Read as unsigned, since a byte above 127 could otherwise become a negative index.
        for (unsigned char c : text)
            use.codes[c] = true;
        return;
    }
    // Identity encodings: two bytes a code (other encodings keep the font whole later).
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        use.codes[static_cast<unsigned char>(text[i]) << 8 | static_cast<unsigned char>(text[i + 1])] = true;
}

// Entered by program, so the mark holds for every font dictionary that shares it. A font without
// an embedded program adds nothing.
void FontUsage::markUntouchable(QPDFObjectHandle font) {
    if (QPDFObjectHandle program = fontProgram(font); program.isStream())
        untouchable_.insert(program.getObjGen());
}

// Covers both ways content can select a font: by name from /Font and through a graphics state.
void FontUsage::markResources(QPDFObjectHandle resources) {
    if (!resources.isDictionary())
        return;
    if (QPDFObjectHandle fonts = resources.getKey("/Font"); fonts.isDictionary())
        for (auto [name, font] : fonts.ditems())
            markUntouchable(font);
    if (QPDFObjectHandle states = resources.getKey("/ExtGState"); states.isDictionary())
        for (auto [name, state] : states.ditems())
            markUntouchable(stateFont(state));
}

// Every dictionary with resources that the walk did not read (annotation appearances, patterns,
// Type3 fonts, soft masks, unreached forms) and every form's default resources name fonts that
// may show any glyph.
void FontUsage::scanObject(QPDFObjectHandle object, bool topLevel, int depth) {
    if (depth > kMaxScanDepth)
        return;
    // The object itself is still needed below, because the object number belongs to the stream and
    // not to its dictionary.
    QPDFObjectHandle dictionary = object.isStream() ? object.getDict() : object;
    if (dictionary.isDictionary()) {
        // Only a top-level object has a number to look up. /Pages nodes count as accounted for
        // because the page walk reads their resources by inheritance.
        const bool accounted = topLevel && (pagesAndForms_.count(object.getObjGen()) != 0 ||
                                            dictionary.getKey("/Type").isNameAndEquals("/Pages"));
        if (dictionary.hasKey("/Resources") && !accounted)
            markResources(dictionary.getKey("/Resources"));
        if (dictionary.hasKey("/DR"))
            markResources(dictionary.getKey("/DR"));
        // Indirect values are left out because getAllObjects() hands each of them over as a
        // top-level object; this also keeps reference cycles from recursing.
        for (auto [key, value] : dictionary.ditems())
            if (!value.isIndirect() && (value.isDictionary() || value.isArray()))
                scanObject(value, false, depth + 1);
    } else if (dictionary.isArray()) {
        for (QPDFObjectHandle item : dictionary.aitems())
            if (!item.isIndirect() && (item.isDictionary() || item.isArray()))
                scanObject(item, false, depth + 1);
    }
}

} // namespace pdflib::detail
