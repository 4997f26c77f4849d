// Inside the layer: which codes the pages' text shows with each font, and which font programs
// are used where that cannot be told (annotation appearances, form field defaults, Type3 glyphs,
// patterns and other content this walk does not read), so that those stay whole.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include <qpdf/QPDF.hh>

#include "platform/pdflib/ParsedStreams_p.h"

namespace pdflib::detail {

struct ParsedStream;
class WorkBudget;

struct FontUse {
    QPDFObjectHandle font;   // the font dictionary
    std::vector<bool> codes; // by code: 256 entries for simple fonts, 65536 for Type0 fonts
};

class FontUsage {
public:
    // Walks every page's content and the forms it draws, then every other place fonts are named,
    // its work counted against the document's budget. Throws Error when content cannot be read to
    // its end (nothing can then be told), or when the budget is spent.
    FontUsage(QPDF& qpdf, WorkBudget& budget);

    // By font dictionary.
    const std::map<QPDFObjGen, FontUse>& uses() const { return uses_; }
    // Font program streams that must stay as they are.
    const std::set<QPDFObjGen>& untouchable() const { return untouchable_; }

private:
    // The stream parsed with its text operators; throws Error when it cannot be read whole.
    std::shared_ptr<ParsedStream> read(QPDFObjectHandle stream);
    void walkPage(QPDFObjectHandle page);
    void walkStreams(const std::vector<QPDFObjectHandle>& streams, QPDFObjectHandle resources,
                     QPDFObjectHandle font, int depth);
    void drawForm(QPDFObjectHandle form, QPDFObjectHandle resources, QPDFObjectHandle font, int depth);
    void record(QPDFObjectHandle font, const std::string& text);
    void markUntouchable(QPDFObjectHandle font);
    void markResources(QPDFObjectHandle resources);
    void scanObject(QPDFObjectHandle object, bool topLevel, int depth);

    QPDF& qpdf_;
    WorkBudget& budget_;
    ParsedStreams parsed_;
    std::map<QPDFObjGen, FontUse> uses_;
    std::set<QPDFObjGen> untouchable_;
    std::set<QPDFObjGen> pagesAndForms_; // whose resources the walk has accounted for
    std::set<std::pair<QPDFObjGen, QPDFObjGen>> walkedForms_; // form, font it was drawn with
};

// The embedded font program (FontFile2 or FontFile3) of a font, through a Type0 font's
// descendant; null when there is none.
QPDFObjectHandle fontProgram(QPDFObjectHandle font);
// A Type0 font's descendant CIDFont; null for other fonts.
QPDFObjectHandle descendantFont(QPDFObjectHandle font);

} // namespace pdflib::detail
