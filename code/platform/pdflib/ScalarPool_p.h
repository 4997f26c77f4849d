// Inside the layer: the direct numbers, names and booleans of a document's pages, held once.
// qpdf 11 spends about 250 bytes on every direct value it parses and keeps each parsed object for
// the document's life, while pages repeat a few values (/Type /Page, a media box's 0 0 612 792):
// shared, they cost a map entry each. qpdf never changes such a value in place and writes it the
// same from any container (it shares inherited ones among pages itself).
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

namespace pdflib::detail {

class ScalarPool {
public:
    // Replaces each direct integer, real, name and boolean inside object, a dictionary or array
    // (through its direct arrays and dictionaries, never across an indirect reference), with the
    // pool's equal value.
    void share(QPDFObjectHandle object);

private:
    // The pooled value equal to value; value itself when it is of no pooled type, or new and the
    // pool full.
    QPDFObjectHandle pooled(QPDFObjectHandle value);

    std::map<std::string, QPDFObjectHandle, std::less<>> values_;
};

} // namespace pdflib::detail
