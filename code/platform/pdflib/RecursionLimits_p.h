// Inside the layer: what keeps qpdf 11's own recursions within the stack. qpdf collects the pages
// with one call per level of the page tree, walking a node shared by several parents once for
// each, and linearises by following every reference depth first, one call deeper per object on
// the way; a crafted page tree or a long chain of outline items would run either out of stack or
// time.
#pragma once

#include <cstddef>
#include <functional>

#include <qpdf/QPDF.hh>

namespace pdflib::detail {

// Deeper than any real page tree (a balanced tree of a million pages has a dozen levels), and more
// pages and nodes than any real document has.
inline constexpr std::size_t kMaxPageTreeDepth = 256;
inline constexpr std::size_t kMaxPageTreeVisits = std::size_t(1) << 22;

// Walks the catalog's page tree as qpdf will, without recursion, and throws Error (kErrorDamaged)
// when that walk would go deeper than kMaxPageTreeDepth or meet more than kMaxPageTreeVisits
// nodes and pages. Calls onPage with each page met (a dictionary without /Kids) as it is read.
void checkPageTree(QPDF& qpdf, const std::function<void(QPDFObjectHandle)>& onPage);

// The stack that linearising the document may take at most: a frame for every level of every
// object, as if all of them lay on one path of references.
std::size_t linearizationStackBytes(QPDF& qpdf);

// Runs body on a thread of its own with a stack of the given size, and passes on what it throws.
// Throws Error (kErrorLimit) when no such thread can be made.
void runWithStack(std::size_t bytes, const std::function<void()>& body);

} // namespace pdflib::detail
