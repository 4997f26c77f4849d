// The content model: what a content stream draws, as a list of elements in drawing order. Only
// the elements the optimiser acts on are kept: images (XObjects and inline images), form
// XObjects, other XObjects and marked-content containers (BMC/BDC ... EMC); text, paths and
// shadings are not elements. Graphics state saves, restores and cm operators are followed to
// give each element its matrix.
//
// An element's matrix maps into the space of the list that holds it: for an image, the unit
// square; for a form, the form's space (its /Matrix, then the current matrix); for another
// XObject, its space; a container's children share its list's space, so a container's matrix is
// the identity. Multiplying the matrices of the enclosing forms and XObjects, innermost first,
// gives page space.
//
// Lists of forms and XObjects are read when asked for, and each time they are asked for. A form
// that is already being drawn further up (a form that draws itself, directly or through others)
// gets an empty list; nesting deeper than kMaxFormNesting, or more elements for one page than
// kMaxElementsPerPage, throws Error (kErrorLimit). Handles stay valid while their PageContent
// lives.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/pdflib/Image.h"
#include "platform/pdflib/Matrix.h"
#include "platform/pdflib/Object.h"

namespace pdflib {

inline constexpr std::size_t kMaxFormNesting = 32;
// A listed picture takes about 400 bytes with its image: half a million keep a page's list near 200 MB.
inline constexpr std::size_t kMaxElementsPerPage = std::size_t(1) << 19;

enum class ElementType { Image, Form, XObject, Container };

class Content;

class Element {
public:
    ElementType type() const;
    Matrix matrix() const;

    // Image elements.
    Image image() const;
    // Form and XObject elements: the XObject's stream.
    Object xobject() const;
    // Forms, XObjects and containers: what they hold.
    Content content() const;

    // Containers: the marked-content tag (without "/"), and the property list: the inline
    // dictionary or the /Properties resource it names; null for BMC.
    std::string tag() const;
    Object properties() const;
    // Changes the container's operator; written into its stream by PageContent::writeBack.
    void setTag(const std::string& tag);
    void removeProperties(); // BDC becomes BMC

    struct Data;

private:
    explicit Element(std::shared_ptr<Data> data) : data_(std::move(data)) {}
    friend struct ContentAccess;
    std::shared_ptr<Data> data_;
};

class Content {
public:
    Content();
    std::size_t size() const { return elements_->size(); }
    const Element& at(std::size_t index) const { return (*elements_)[index]; }

private:
    explicit Content(std::shared_ptr<std::vector<Element>> elements) : elements_(std::move(elements)) {}
    friend struct ContentAccess;
    std::shared_ptr<std::vector<Element>> elements_;
};

} // namespace pdflib
