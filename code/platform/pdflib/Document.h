// An open PDF document over qpdf. Opening repairs what qpdf can repair (a damaged or missing
// cross-reference table is rebuilt); encrypted documents open with the empty user password.
// qpdf's warnings go to the document's own log (warnings()), never to stderr.
//
// Contract: one Document, its Pages and Objects are used on one thread at a time; Objects must
// not outlive it. Every operation throws Error on failure. Saving writes a new file beside the
// target and renames it over the target, so saving over the file that is open is safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdflib/Object.h"

namespace pdflib {

class Page;

struct Version {
    int major = 1;
    int minor = 0;
    bool operator==(const Version& o) const { return major == o.major && minor == o.minor; }
    bool operator<(const Version& o) const { return major != o.major ? major < o.major : minor < o.minor; }
    bool operator>=(const Version& o) const { return !(*this < o); }
};

struct SaveOptions {
    bool linearize = false;
    // Undo ASCIIHex and ASCII85 filters, also in front of filters that are kept (the other
    // general-purpose filters are re-applied as Flate); otherwise stream data is written as it
    // is stored.
    bool removeASCIIFilters = false;
};

// What the content walks of one document may cost, all walks together: the elements handed out
// (every placement of an image, form, other XObject or marked-content container, however often a
// form is drawn) and the content gone through (bytes of content streams parsed, and operators of
// a parsed stream replayed for another placement, one unit each). Past either, reading content
// throws Error (kErrorLimit). The defaults let the optimiser's three walks through any real
// document and end crafted ones (forms drawing each other twice per level, streams inflating to
// hundreds of megabytes) within seconds.
struct WorkLimits {
    std::uint64_t placements = std::uint64_t(1) << 22;
    std::uint64_t contentBytes = std::uint64_t(1) << 29;
};

class Document {
public:
    // Throws Error: kErrorPassword when the document needs a password, kErrorFile when the file
    // cannot be read, kErrorDamaged when it is not a PDF, cannot be repaired or has no page tree.
    static std::unique_ptr<Document> open(std::u16string_view path);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    bool isEncrypted() const;
    // What the user password grants: changing the document, and copying its content.
    bool allowsModify() const;
    bool allowsCopy() const;
    // The larger of the header's version and the catalog's /Version.
    Version version() const;
    // The catalog's Adobe extension level; 0 when there is none.
    int extensionLevel() const;
    bool isLinearized() const;

    Object catalog() const;
    Object trailer() const;
    int pageCount() const;
    Page page(int index) const;

    // A document Info entry as UTF-8 text ("" when absent or not a string).
    std::string infoText(std::string_view key) const;
    // Sets an Info entry (creating the Info dictionary when there is none).
    void setInfoText(std::string_view key, std::string_view text);

    // The XMP packet (UTF-8, CR LF line ends), as serialised by the XMP parser; made from the
    // Info entries when the document has no metadata stream. Throws when the packet is damaged.
    std::string xmpPacket() const;
    // Replaces the catalog's metadata stream (stored unfiltered, as PDF/A wants).
    void setXmpPacket(std::string_view packet);
    // A simple property's text, "" when absent or when the document has no metadata stream.
    std::string xmpProperty(std::string_view ns, std::string_view name) const;
    // Sets a property in the packet (the one xmpPacket gives) and stores the result.
    void setXmpProperty(std::string_view ns, std::string_view prefix, std::string_view name,
                        std::string_view value);

    // Saves the whole document: object streams from PDF 1.5 on, none before; unfiltered streams
    // compressed; encryption kept as it was (method, permissions and keys), whatever the options. Throws kErrorDamaged, writing nothing, when the
    // catalog has no page tree (its pages would be lost).
    void save(std::u16string_view path, const SaveOptions& options);

    // Subsets the embedded TrueType, OpenType and CFF font programs (FontFile2, FontFile3
    // /OpenType, /Type1C and /CIDFontType0C) to the glyphs the pages' text shows, each glyph kept
    // at its index so the content stays valid. A program used where its glyphs cannot be told
    // (appearance streams, form defaults, Type3 glyphs, encodings without a known glyph mapping)
    // stays as it is, and so do Type 1 programs (FontFile) and one whose subset is not smaller.
    // Returns the number of programs replaced.
    int subsetEmbeddedFonts();

    // Replaces the limits (what was spent so far stays spent).
    void setWorkLimits(const WorkLimits& limits);

    // The warnings qpdf gave so far (repairs, damaged objects), the first few hundred.
    std::vector<std::string> warnings() const;

    struct Impl;

private:
    explicit Document(std::unique_ptr<Impl> impl);
    friend class Page;
    std::unique_ptr<Impl> impl_;
};

} // namespace pdflib
