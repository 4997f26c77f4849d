#include "strings/DesktopStringResources.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "strings/DesktopStringIds.h"

namespace {

struct Row {
    int id;
    std::u16string_view text;
};

// One row per text, in id order.
constexpr Row kTable[] = {
    {IDS_DIGITALLY_SIGNED_FILE, u"Digitally signed file."},
    {IDS_ENCRYPTED_FILE, u"Password protected or encrypted file."},
    {IDS_FILE_TYPE_NOT_SUPPORTED, u"File type not supported."},
};

static_assert(std::is_sorted(std::begin(kTable), std::end(kTable),
                             [](const Row& a, const Row& b) { return a.id < b.id; }),
              "the string table is looked up by binary search");
static_assert(std::adjacent_find(std::begin(kTable), std::end(kTable),
                                 [](const Row& a, const Row& b) { return a.id == b.id; }) == std::end(kTable),
              "one row per id");

} // namespace

std::u16string DesktopStringResources::loadString(int id) const {
    const auto* row = std::lower_bound(std::begin(kTable), std::end(kTable), id,
                                       [](const Row& r, int wanted) { return r.id < wanted; });
    if (row != std::end(kTable) && row->id == id)
        return std::u16string(row->text);
    return EnglishStringResources().loadString(id);
}
