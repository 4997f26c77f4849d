/*
 * Plays the profile sheet by making its calls to the controller in a fixed order: initialize, the
 * start page, the test's user function, then apply. The controls hold what a sheet would show,
 * with quality as digits and size as an index into one shared list, so values are converted on the
 * way in and out.
 */
#include "settings/profiles/testsupport/FakeSettingsProfileView.h"

#include <algorithm>

#include "settings/constants/StringResources.h"

namespace {
// One list for all pages and views, so an index stored by one function means the same size to
// another.
const std::vector<DisplaySize>& sizes() {
    static const std::vector<DisplaySize> list = editorDisplaySizes();
    return list;
}
} // namespace

bool FakeSettingsProfileView::showModal(bool isNew) {
    runsWereNew.push_back(isNew);
    // Lets a second run fill its pages again; until then the controls keep what the last run left
    // in them.
    shown = {};
    controller->initialize();
    openPage(static_cast<Page>(startPage));
    bool confirmed = false;
    // A user who keeps pressing OK on a refused name gives up after a few tries.
    for (int tries = 0; !confirmed && tries < 10 && user && user(*this); ++tries)
        confirmed = pressOK();
    controller->apply();  // the sheet's window goes, after OK and Cancel alike
    return confirmed;
}

void FakeSettingsProfileView::openPage(Page page) {
    if (shown[page])
        return;
    shown[page] = true;
    switch (page) {
    case Page::PagePDF: controller->initPDFPage(); break;
    case Page::PagePPT: controller->initPPTPage(); break;
    case Page::PageWord: controller->initWordPage(); break;
    case Page::PageExcel: controller->initExcelPage(); break;
    default: controller->initJPEGPage(); break;
    }
}

void FakeSettingsProfileView::typeName(const std::u16string& text) {
    // Stored first, so a controller that asks for the name while handling the change gets the new
    // one.
    name = text;
    controller->nameChanged(text);
}

bool FakeSettingsProfileView::pressOK() {
    // A disabled button refuses silently; only a taken name leaves a message.
    if (!okEnabled)
        return false;
    if (controller->isDuplicateName(name)) {
        messages.push_back(IDS_PROFILE_NAME_IN_USE);
        return false;
    }
    return true;
}

DisplaySize FakeSettingsProfileView::displaySize(Page page) const {
    DisplaySize size(0, 0);
    getSize(page, size.width, size.height);
    return size;
}

void FakeSettingsProfileView::selectDisplaySize(Page page, const DisplaySize& size) {
    const auto it = std::find(sizes().begin(), sizes().end(), size);
    pages[page].sizeIndex = it == sizes().end() ? -1 : static_cast<int>(it - sizes().begin());
}

std::int32_t FakeSettingsProfileView::quality(Page page) const {
    const std::u16string& text = pages[page].quality;
    std::int32_t value = 0;
    // Stops at the first character that is no digit, or after nine digits, which keeps the value
    // within 32 bits. The text 12a gives 12, and an empty field gives 0.
    for (std::size_t i = 0; i < text.size() && i < 9 && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10 + (text[i] - u'0');
    return value;
}

void FakeSettingsProfileView::setQuality(Page page, std::int32_t q) {
    pages[page].quality.clear();
    // Zero and negatives leave the field empty, which quality reads back as 0.
    if (q > 0)
        for (char c : std::to_string(q))
            pages[page].quality += static_cast<char16_t>(c);
}

void FakeSettingsProfileView::setSize(Page page, std::int32_t w, std::int32_t h) {
    pages[page].sizeIndex = displaySizeIndex(sizes(), DisplaySize(w, h));
}

void FakeSettingsProfileView::getSize(Page page, std::int32_t& w, std::int32_t& h) const {
    const int index = pages[page].sizeIndex;
    w = index < 0 ? 0 : sizes()[static_cast<std::size_t>(index)].width;
    h = index < 0 ? 0 : sizes()[static_cast<std::size_t>(index)].height;
}
