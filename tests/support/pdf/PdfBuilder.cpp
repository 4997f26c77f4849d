/*
 * Collects object bodies in memory and writes them as one PDF. An object's number is its place in
 * objects_ plus one, so numbers handed out by add stay valid as the list grows. Pages are only
 * noted by addPage; build turns them into objects, adds the catalog and records the offset of each
 * object for the cross-reference table.
 */
#include "PdfBuilder.h"

#include <cstdio>

#include <zlib.h>

namespace trmtest {

std::string ref(int number) {
    return std::to_string(number) + " 0 R";
}

std::string deflated(const std::string& bytes) {
    // compressBound gives the largest size the result can have; compress then sets size to the
    // real length, and the rest is cut off.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
             static_cast<uLong>(bytes.size()));
    out.resize(size);
    return out;
}

int PdfBuilder::add(std::string body) {
    objects_.push_back(std::move(body));
    return static_cast<int>(objects_.size());
}

int PdfBuilder::addStream(const std::string& dictionaryEntries, const std::string& data) {
    return add("<< " + dictionaryEntries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
               data + "\nendstream");
}

void PdfBuilder::addPage(const std::string& resources, const std::string& content,
                         const std::string& pageEntries, const std::string& contentEntries) {
    pages_.push_back({resources, content, pageEntries, contentEntries});
}

std::string PdfBuilder::build(const std::string& catalogEntries, const std::string& trailerEntries) {
    int pagesNumber = pageTree_;
    if (pagesNumber == 0) {
        // Pages name their parent and the parent lists its pages, so the tree's number is reserved
        // with an empty body that is filled in once the pages have theirs.
        pagesNumber = add("");
        std::string kids;
        for (const PageSpec& page : pages_) {
            const int content = addStream(page.contentEntries, page.content);
            const int pageNumber =
                add("<< /Type /Page /Parent " + ref(pagesNumber) + " /MediaBox [0 0 612 792] /Resources " +
                    page.resources + " /Contents " + ref(content) + " " + page.entries + " >>");
            kids += ref(pageNumber) + " ";
        }
        objects_[static_cast<std::size_t>(pagesNumber - 1)] =
            "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " >>";
    }
    const int catalog = add("<< /Type /Catalog /Pages " + ref(pagesNumber) + " " + catalogEntries + " >>");

    // The comment line of bytes above 127 tells other programs that the file is binary.
    std::string out = "%PDF-" + version_ + "\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects_[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    // The table counts one entry more than there are objects, for entry 0, the head of the free
    // list.
    out += "xref\n0 " + std::to_string(objects_.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[24];
        // A cross-reference entry has to be exactly 20 bytes, with a space before the newline,
        // because readers find entries by multiplication.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects_.size() + 1) + " /Root " + ref(catalog) + " " +
           trailerEntries + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

} // namespace trmtest
