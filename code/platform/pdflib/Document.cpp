#include "platform/pdflib/Document.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFWriter.hh>

#include "platform/os/Files.h"
#include "platform/pdflib/Document_p.h"
#include "platform/pdflib/FileSource_p.h"
#include "platform/pdflib/Guard_p.h"
#include "platform/pdflib/Image.h"
#include "platform/pdflib/Object_p.h"
#include "platform/pdflib/Page.h"
#include "platform/pdflib/RecursionLimits_p.h"
#include "platform/pdflib/ScalarPool_p.h"
#include "platform/pdflib/StreamReading_p.h"
#include "platform/pdflib/XmpPacket_p.h"

namespace pdflib {

using detail::guarded;
using detail::key;
using detail::wrap;

namespace {

constexpr std::size_t kMaxLogLines = 200;
constexpr std::size_t kMaxXmpBytes = 16u << 20;
// The most stack a linearising save may reserve; a document that would need more is saved as it
// would be without linearisation.
constexpr std::size_t kMaxLinearizationStack = std::size_t(512) << 20;

// The writer's output through the file layer's writes, so a full disk is met (and can be made in
// a test) where every other file of the program meets it.
class LayerFilePipeline : public Pipeline {
public:
    explicit LayerFilePipeline(std::FILE* file) : Pipeline("output", nullptr), file_(file) {}
    void write(unsigned char const* data, size_t len) override {
        if (len > 0 && os::writeBytes(file_, data, len) != len)
            throw QPDFSystemError("write", errno);
    }
    void finish() override {
        if (std::fflush(file_) != 0)
            throw QPDFSystemError("flush", errno);
    }

private:
    std::FILE* file_;
};

// "1.7" -> {1, 7}; nothing usable gives {0, 0}.
Version parseVersion(std::string_view text) {
    Version v{0, 0};
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos)
        return v;
    int major = 0, minor = 0;
    const char* end = text.data() + text.size();
    if (std::from_chars(text.data(), text.data() + dot, major).ec != std::errc() ||
        std::from_chars(text.data() + dot + 1, end, minor).ec != std::errc())
        return v;
    return {major, minor};
}

bool isASCIIFilter(QPDFObjectHandle filter) {
    if (!filter.isName())
        return false;
    const std::string name = filter.getName();
    return name == "/ASCII85Decode" || name == "/ASCIIHexDecode" || name == "/A85" || name == "/AHx";
}

// The object a parser warning names: qpdf describes it as "object N G".
std::optional<QPDFObjGen> parsedObject(const std::string& description) {
    constexpr std::string_view kPrefix = "object ";
    if (description.compare(0, kPrefix.size(), kPrefix) != 0)
        return std::nullopt;
    const char* at = description.data() + kPrefix.size();
    const char* end = description.data() + description.size();
    int number = 0, generation = 0;
    const auto first = std::from_chars(at, end, number);
    if (first.ec != std::errc() || first.ptr == end || *first.ptr != ' ')
        return std::nullopt;
    const auto second = std::from_chars(first.ptr + 1, end, generation);
    if (second.ec != std::errc() || second.ptr != end)
        return std::nullopt;
    return QPDFObjGen(number, generation);
}

// One filter as a name, several as an array; the parameters likewise, null when none has any.
void replaceWithRest(QPDFObjectHandle stream, std::string data, const std::vector<QPDFObjectHandle>& filters,
                     const std::vector<QPDFObjectHandle>& parameters) {
    const bool anyParameters =
        std::any_of(parameters.begin(), parameters.end(), [](QPDFObjectHandle p) { return !p.isNull(); });
    QPDFObjectHandle filter = filters.size() == 1 ? filters[0] : QPDFObjectHandle::newArray(filters);
    QPDFObjectHandle parms = !anyParameters           ? QPDFObjectHandle::newNull()
                             : parameters.size() == 1 ? parameters[0]
                                                      : QPDFObjectHandle::newArray(parameters);
    stream.replaceStreamData(std::move(data), filter, parms);
}

// qpdf undoes a filter chain only as a whole: ASCII steps in front of a filter it keeps (DCT,
// CCITT, JBIG2, JPX) would stay in the file. They are undone here; a stream whose ASCII data is
// damaged stays as it was.
void removeLeadingASCIISteps(QPDF& qpdf) {
    for (QPDFObjectHandle stream : qpdf.getAllObjects()) {
        if (!stream.isStream())
            continue;
        QPDFObjectHandle dictionary = stream.getDict();
        QPDFObjectHandle filter = dictionary.getKey("/Filter");
        QPDFObjectHandle parameters = dictionary.getKey("/DecodeParms");
        if (!filter.isArray() || !(parameters.isArray() || parameters.isNull()))
            continue;
        const std::vector<QPDFObjectHandle> steps = filter.getArrayAsVector();
        std::size_t ascii = 0;
        while (ascii < steps.size() && isASCIIFilter(steps[ascii]))
            ++ascii;
        if (ascii == 0 || ascii == steps.size())
            continue; // nothing to undo, or qpdf undoes the whole chain itself
        const auto split = steps.begin() + static_cast<std::ptrdiff_t>(ascii);
        std::vector<QPDFObjectHandle> restParameters;
        for (std::size_t i = ascii; i < steps.size(); ++i)
            restParameters.push_back(parameters.isArray() ? parameters.getArrayItem(static_cast<int>(i))
                                                          : QPDFObjectHandle::newNull());
        dictionary.replaceKey("/Filter", QPDFObjectHandle::newArray({steps.begin(), split}));
        dictionary.removeKey("/DecodeParms");
        try {
            std::string data = detail::readStream(stream, qpdf_dl_generalized, kMaxDecodedImageBytes);
            replaceWithRest(stream, std::move(data), {split, steps.end()}, restParameters);
        } catch (const std::exception&) {
            dictionary.replaceKey("/Filter", filter);
            if (!parameters.isNull())
                dictionary.replaceKey("/DecodeParms", parameters);
        }
    }
}

} // namespace

void Document::Impl::collectWarnings() {
    for (const QPDFExc& warning : qpdf->getWarnings()) {
        if (log.size() < kMaxLogLines)
            log.push_back(warning.what());
        // What the parser reports comes with where in the file it was; what later steps say about
        // an object that is null (missing, say) does not.
        if (warning.getErrorCode() == qpdf_e_damaged_pdf && warning.getFilePosition() > 0)
            if (const std::optional<QPDFObjGen> id = parsedObject(warning.getObject()))
                damaged.insert(*id);
    }
}

bool Document::Impl::unreadable(QPDFObjectHandle object) {
    if (!object.isIndirect() || !object.isNull())
        return false;
    collectWarnings();
    // An object the file does not have at all is null by the rules, and nothing of it is lost.
    const QPDFObjGen id = object.getObjGen();
    return damaged.count(id) != 0 && qpdf->getXRefTable().count(id) != 0;
}

void Document::Impl::requireReadable(QPDFObjectHandle object, int pageIndex) {
    if (unreadable(object))
        throw Error(kErrorDamaged, "page " + std::to_string(pageIndex + 1) + " cannot be read: object " +
                                       object.getObjGen().unparse(' ') + " is damaged");
}

void Document::Impl::requireReadablePage(QPDFObjectHandle page, int index) {
    requireReadable(page, index);
    if (!page.isDictionary())
        return;
    QPDFObjectHandle contents = page.getKey("/Contents");
    requireReadable(contents, index);
    if (contents.isArray())
        for (QPDFObjectHandle stream : contents.aitems())
            requireReadable(stream, index);
    requireReadableResources(QPDFPageObjectHelper(page).getAttribute("/Resources", false), index);
}

void Document::Impl::requireReadableResources(QPDFObjectHandle resources, int pageIndex) {
    std::vector<QPDFObjectHandle> pending{resources}; // forms nest: no recursion
    while (!pending.empty()) {
        QPDFObjectHandle dictionary = pending.back();
        pending.pop_back();
        requireReadable(dictionary, pageIndex);
        if (!dictionary.isDictionary() || (dictionary.isIndirect() && !readable.insert(dictionary.getObjGen()).second))
            continue;
        // Entries whose value reads as null are just what is looked for: not passed over.
        for (auto [category, entries] : dictionary.getDictAsMap()) {
            requireReadable(entries, pageIndex);
            if (!entries.isDictionary())
                continue;
            for (auto [name, resource] : entries.getDictAsMap()) {
                requireReadable(resource, pageIndex);
                if (category == "/XObject" && resource.isStream() &&
                    resource.getDict().getKey("/Subtype").isNameAndEquals("/Form") &&
                    readable.insert(resource.getObjGen()).second)
                    pending.push_back(resource.getDict().getKey("/Resources"));
            }
        }
    }
}

QPDFObjectHandle Document::Impl::info() const {
    QPDFObjectHandle info = qpdf->getTrailer().getKey("/Info");
    return info.isDictionary() ? info : QPDFObjectHandle::newNull();
}

Document::Document(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Document::~Document() = default;

std::unique_ptr<Document> Document::open(std::u16string_view path) {
    return guarded([&] {
        const std::string native = os::nativePath(path);
        if (native.empty())
            throw Error(kErrorFile, "invalid file name");
        auto impl = std::make_unique<Impl>();
        impl->qpdf = QPDF::create();
        impl->qpdf->setSuppressWarnings(true);
        impl->qpdf->processInputSource(std::make_shared<detail::FileSource>(path));
        // A file without a catalog, or whose catalog has no page tree, is no document: its pages
        // cannot be found.
        if (!impl->qpdf->getRoot().getKey("/Pages").isDictionary())
            throw Error(kErrorDamaged, "the document has no page tree");
        // Each page's values are shared as the page is read, so the pages never all hold their
        // own copies at once.
        detail::ScalarPool scalars;
        detail::checkPageTree(*impl->qpdf, [&](QPDFObjectHandle page) { scalars.share(page); });
        impl->collectWarnings();
        return std::unique_ptr<Document>(new Document(std::move(impl)));
    });
}

bool Document::isEncrypted() const {
    return guarded([&] { return impl_->qpdf->isEncrypted(); });
}

bool Document::allowsModify() const {
    return guarded([&] { return impl_->qpdf->allowModifyOther(); });
}

bool Document::allowsCopy() const {
    return guarded([&] { return impl_->qpdf->allowExtractAll(); });
}

Version Document::version() const {
    return guarded([&] {
        Version header = parseVersion(impl_->qpdf->getPDFVersion());
        QPDFObjectHandle catalogVersion = impl_->qpdf->getRoot().getKey("/Version");
        if (catalogVersion.isName())
            header = std::max(header, parseVersion(catalogVersion.getName().substr(1)));
        return header;
    });
}

int Document::extensionLevel() const {
    return guarded([&] { return impl_->qpdf->getExtensionLevel(); });
}

bool Document::isLinearized() const {
    return guarded([&] { return impl_->qpdf->isLinearized(); });
}

Object Document::catalog() const {
    return guarded([&] { return wrap(impl_->qpdf->getRoot()); });
}

Object Document::trailer() const {
    return guarded([&] { return wrap(impl_->qpdf->getTrailer()); });
}

int Document::pageCount() const {
    return guarded([&] {
        const std::size_t count = impl_->pages().size();
        impl_->collectWarnings();
        return static_cast<int>(count);
    });
}

Page Document::page(int index) const {
    return guarded([&] {
        const auto& pages = impl_->pages();
        if (index < 0 || static_cast<std::size_t>(index) >= pages.size())
            throw Error(kErrorGeneral, "no such page");
        return Page(*this, index, wrap(pages[static_cast<std::size_t>(index)]));
    });
}

std::string Document::infoText(std::string_view name) const {
    return guarded([&] {
        QPDFObjectHandle info = impl_->info();
        QPDFObjectHandle value = info.isDictionary() ? info.getKey(key(name)) : QPDFObjectHandle::newNull();
        std::string text = value.isString() ? value.getUTF8Value() : std::string();
        return text.substr(0, text.find('\0'));
    });
}

void Document::setInfoText(std::string_view name, std::string_view text) {
    guarded([&] {
        QPDFObjectHandle info = impl_->info();
        if (info.isNull()) {
            info = impl_->qpdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
            impl_->qpdf->getTrailer().replaceKey("/Info", info);
        }
        info.replaceKey(key(name), QPDFObjectHandle::newUnicodeString(std::string(text)));
    });
}

std::string Document::xmpPacket() const {
    return guarded([&] {
        QPDFObjectHandle metadata = impl_->qpdf->getRoot().getKey("/Metadata");
        if (metadata.isStream())
            return detail::XmpPacket::normalised(
                detail::readStream(metadata, qpdf_dl_specialized, kMaxXmpBytes));
        return detail::XmpPacket::fromInfo({infoText("Title"), infoText("Author"), infoText("Subject"),
                                            infoText("Keywords"), infoText("Creator"), infoText("Producer"),
                                            infoText("CreationDate"), infoText("ModDate")});
    });
}

void Document::setXmpPacket(std::string_view packet) {
    guarded([&] {
        QPDFObjectHandle root = impl_->qpdf->getRoot();
        QPDFObjectHandle metadata = root.getKey("/Metadata");
        if (!metadata.isStream()) {
            metadata = impl_->qpdf->newStream();
            metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
            metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
            root.replaceKey("/Metadata", metadata);
        }
        metadata.replaceStreamData(std::string(packet), QPDFObjectHandle::newNull(),
                                   QPDFObjectHandle::newNull());
    });
}

std::string Document::xmpProperty(std::string_view ns, std::string_view name) const {
    return guarded([&] {
        QPDFObjectHandle metadata = impl_->qpdf->getRoot().getKey("/Metadata");
        if (!metadata.isStream())
            return std::string();
        return detail::XmpPacket::property(detail::readStream(metadata, qpdf_dl_specialized, kMaxXmpBytes),
                                           ns, name);
    });
}

void Document::setXmpProperty(std::string_view ns, std::string_view prefix, std::string_view name,
                              std::string_view value) {
    guarded([&] { setXmpPacket(detail::XmpPacket::withProperty(xmpPacket(), ns, prefix, name, value)); });
}

void Document::save(std::u16string_view path, const SaveOptions& options) {
    guarded([&] {
        // Without a page tree the writer keeps only what the catalog still reaches: every page of
        // the file would be dropped from a document that is then written as if nothing happened.
        if (!impl_->qpdf->getRoot().getKey("/Pages").isDictionary())
            throw Error(kErrorDamaged, "the document's page tree is missing");
        const std::vector<QPDFObjectHandle>& pages = impl_->pages();
        for (std::size_t i = 0; i < pages.size(); ++i)
            impl_->requireReadablePage(pages[i], static_cast<int>(i));
        if (options.removeASCIIFilters)
            removeLeadingASCIISteps(*impl_->qpdf);
        // qpdf compresses the XMP packet of an encrypted file only; written as stored, as in any
        // other file, the packet's length alone gives the file's (the optimisation tag records it).
        QPDFObjectHandle metadata = impl_->qpdf->getRoot().getKey("/Metadata");
        if (impl_->qpdf->isEncrypted() && metadata.isStream())
            metadata.setFilterOnWrite(false);
        const bool objectStreams = version() >= Version{1, 5};
        const std::size_t linearizationStack =
            options.linearize ? detail::linearizationStackBytes(*impl_->qpdf) : 0;
        const bool linearize = options.linearize && linearizationStack <= kMaxLinearizationStack;
        const os::Win32Error result = os::writeFileThroughSibling(path, [&](std::FILE* file) {
            QPDFWriter writer(*impl_->qpdf);
            LayerFilePipeline output(file);
            writer.setOutputPipeline(&output);
            writer.setDecodeLevel(options.removeASCIIFilters ? qpdf_dl_generalized : qpdf_dl_none);
            writer.setCompressStreams(true);
            writer.setObjectStreamMode(objectStreams ? qpdf_o_generate : qpdf_o_disable);
            writer.setLinearization(linearize);
            // qpdf drops the encryption of a file written with streams decoded; it is set again
            // from the document's own, so method, permissions and keys stay as they were.
            if (impl_->qpdf->isEncrypted())
                writer.copyEncryptionParameters(*impl_->qpdf);
            if (linearize)
                detail::runWithStack(linearizationStack, [&] { writer.write(); });
            else
                writer.write();
            return os::ERROR_SUCCESS_;
        });
        impl_->collectWarnings();
        if (result != os::ERROR_SUCCESS_)
            throw detail::fileError(result);
    });
}

void Document::setWorkLimits(const WorkLimits& limits) {
    impl_->budget.setLimits(limits);
}

std::vector<std::string> Document::warnings() const {
    impl_->collectWarnings();
    return impl_->log;
}

} // namespace pdflib
