#include "platform/pdflib/ScalarPool_p.h"

#include <optional>
#include <utility>
#include <vector>

namespace pdflib::detail {

namespace {

// Pages repeat few values; one that every page has its own of (/StructParents) would only grow
// the pool.
constexpr std::size_t kMaxValues = 4096;

// The value's type and text, equal only for values written the same; "" for other types.
std::string poolKey(QPDFObjectHandle value) {
    switch (value.getTypeCode()) {
    case ::ot_integer:
        return "i" + std::to_string(value.getIntValue());
    case ::ot_real:
        return "r" + value.getRealValue();
    case ::ot_name:
        return "n" + value.getName();
    case ::ot_boolean:
        return value.getBoolValue() ? "t" : "f";
    default:
        return {};
    }
}

} // namespace

QPDFObjectHandle ScalarPool::pooled(QPDFObjectHandle value) {
    std::string k = poolKey(value);
    if (k.empty())
        return value;
    if (const auto found = values_.find(k); found != values_.end())
        return found->second;
    if (values_.size() < kMaxValues)
        values_.emplace(std::move(k), value);
    return value;
}

void ScalarPool::share(QPDFObjectHandle object) {
    std::vector<QPDFObjectHandle> open{object}; // direct containers nest: no recursion
    // The pooled value to put in item's place; none when item stays (an indirect reference, or a
    // container, which is then gone through).
    const auto replacement = [&](QPDFObjectHandle item) -> std::optional<QPDFObjectHandle> {
        if (item.isIndirect())
            return std::nullopt;
        if (item.isArray() || item.isDictionary()) {
            open.push_back(item);
            return std::nullopt;
        }
        QPDFObjectHandle shared = pooled(item);
        return shared.isSameObjectAs(item) ? std::nullopt : std::optional(shared);
    };
    while (!open.empty()) {
        QPDFObjectHandle container = std::move(open.back());
        open.pop_back();
        if (container.isArray()) {
            const int count = container.getArrayNItems();
            for (int i = 0; i < count; ++i)
                if (std::optional<QPDFObjectHandle> shared = replacement(container.getArrayItem(i)))
                    container.setArrayItem(i, *shared);
        } else if (container.isDictionary()) {
            std::vector<std::pair<std::string, QPDFObjectHandle>> replaced; // not while iterating
            for (auto [name, item] : container.ditems())
                if (std::optional<QPDFObjectHandle> shared = replacement(item))
                    replaced.emplace_back(name, *shared);
            for (auto& [name, shared] : replaced)
                container.replaceKey(name, shared);
        }
    }
}

} // namespace pdflib::detail
