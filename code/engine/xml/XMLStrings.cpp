/*
 * Searches DOM subtrees for elements by namespace and local name, and reads text and names from
 * nodes. Both searches run on walkElements, whose visitor returns false to stop the walk. A null
 * node gives an empty or null result.
 */
#include "engine/xml/XMLStrings.h"

using namespace xercesc;

namespace xml {

namespace {

// Follows node links instead of recursing, so deep trees use no extra stack.
template <typename Visit>
void walkElements(const DOMNode* root, const std::u16string& ns, const std::u16string& localName, Visit visit) {
    if (!root) return;
    const DOMNode* node = root->getFirstChild();
    while (node) {
        // A missing namespace reads as empty, so an empty ns matches elements without one.
        if (node->getNodeType() == DOMNode::ELEMENT_NODE && str(node->getLocalName()) == localName &&
            str(node->getNamespaceURI()) == ns) {
            if (!visit(const_cast<DOMElement*>(static_cast<const DOMElement*>(node)))) return;
        }
        if (node->getFirstChild()) {
            node = node->getFirstChild();
            continue;
        }
        while (node != root && !node->getNextSibling()) node = node->getParentNode();
        // In r(a(b), c) the walk climbs from b to a, moves to c, then climbs to r and ends.
        if (node == root) return;
        node = node->getNextSibling();
    }
}

} // namespace

std::vector<DOMElement*> elementsNS(const DOMNode* node, const std::u16string& ns, const std::u16string& localName) {
    std::vector<DOMElement*> out;
    walkElements(node, ns, localName, [&](DOMElement* e) {
        out.push_back(e);
        return true;
    });
    return out;
}

DOMElement* firstElementNS(const DOMNode* node, const std::u16string& ns, const std::u16string& localName) {
    DOMElement* found = nullptr;
    walkElements(node, ns, localName, [&](DOMElement* e) {
        found = e;
        return false;
    });
    return found;
}

std::u16string textOf(const DOMNode* node) { return node ? str(node->getTextContent()) : std::u16string(); }

std::u16string localName(const DOMNode* node) {
    if (!node) return {};
    const XMLCh* local = node->getLocalName();
    return local ? str(local) : str(node->getNodeName());
}

} // namespace xml
