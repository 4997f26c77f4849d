/*
 * Finds the presentations embedded in an open one, unpacks each into a temporary file and later
 * puts the optimised result back into the storage record it came from. collect walks the object
 * list, and collectObject resolves a persist id to a record whose replacement file serves as the
 * nested presentation's output. Entries keep plain pointers into the owner's record list from
 * collect until writeBack, so those records must stay at the same addresses in between.
 */
#include "engine/ppt/EmbeddedPPT.h"

#include "engine/errors/Exception.h"
#include "engine/ppt/Document.h"
#include "engine/records/ExactIO.h"
#include "engine/records/LittleEndian.h"
#include "engine/records/Record.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/StreamDecorators.h"
#include "engine/streams/ZlibStreams.h"
#include "platform/os/Files.h"

namespace {

constexpr std::uint32_t kEmbedded = 0;

// Gives 0 when the file cannot be queried; unpack raises that to 1, so its size limit then shrinks
// to 64 bytes.
std::uint64_t sizeOfFile(const std::u16string& path) {
    os::FileInfo info;
    return os::fileInfo(path, info) == os::ERROR_SUCCESS_ ? static_cast<std::uint64_t>(info.size) : 0;
}

} // namespace

EmbeddedPPT::EmbeddedPPT(const ISettings& settings, qvng::IProgress& progress)
    : settings_(settings), progress_(progress) {}

EmbeddedPPT::~EmbeddedPPT() = default;

void EmbeddedPPT::collect(PowerPointPresentation& owner, EmbeddedPPTList& list) {
    Document& document = *owner.document();
    const auto exObjList = document.findExObjList();
    // Each nested presentation is opened with nesting + 1, so this test is what ends the recursion
    // through collectObject.
    if (!exObjList || owner.nesting() >= PowerPointPresentation::kMaxNesting)
        return;
    RecordList& records = document.records();
    const std::size_t end = records.lastOf(*exObjList);
    for (std::size_t e = *exObjList + 1; e <= end; ++e) {
        Record& exEmbed = records[e];
        if (exEmbed.type() != Document::kExEmbed || !exEmbed.isContainer())
            continue;
        for (std::size_t c = e + 1; c <= records.lastOf(e); ++c) {
            const Record& atom = records[c];
            // Only a direct child of exEmbed describes that object; atoms deeper down are passed
            // over, as are those too short to hold the fields.
            if (atom.type() != Document::kExOleObjAtom || atom.depth() != exEmbed.depth() + 1 || atom.length() < 20)
                continue;
            const Document::ExOleObjAtom fields = document.readExOleObjAtom(atom);
            if (fields.type == kEmbedded)
                collectObject(owner, exEmbed, fields.persistIdRef, list);
        }
    }
}

void EmbeddedPPT::collectObject(PowerPointPresentation& owner, Record& exEmbed, std::uint32_t persistIdRef,
                                EmbeddedPPTList& list) {
    Document& document = *owner.document();
    const PersistEntry* persist = document.persistDirectory().find(persistIdRef);
    // The index stays -1 until the object is read, so such an entry has no record to take.
    if (!persist || persist->recordIndex < 0)
        return;
    Record& storage = document.records().at(static_cast<std::size_t>(persist->recordIndex));
    // A storage that another object names too is taken once.
    if (storage.type() != Document::kExOleObjStg || storage.isContainer() || storage.hasReplacementFile())
        return;
    auto entry = std::make_unique<Entry>();
    entry->exEmbed = &exEmbed;
    entry->storage = &storage;
    // Collecting from the nested presentation appends its own holders to the list; the old size
    // lets the handler cut off exactly those.
    const std::size_t holders = list.size();
    try {
        entry->unpacked = unpack(owner, storage, persist->offset);
        if (!entry->unpacked)
            return;
        entry->presentation = std::make_unique<PowerPointPresentation>(
            entry->unpacked->getPath(), storage.replacementFile().getPath(), false, false, owner.nesting() + 1);
        if (!entry->presentation->isReadable()) {
            storage.releaseReplacementFile();
            return;
        }
        // An encrypted presentation still becomes an entry, but adds no work and is not searched,
        // as its document was not loaded.
        if (!entry->presentation->isEncrypted()) {
            entry->presentation->addProgressWork(progress_);
            entry->presentation->collectEmbeddedPresentations(settings_, progress_, list);
        }
        entries_.push_back(std::move(entry));
    } catch (const std::exception&) {
        // Not a presentation this engine reads (another kind of object, an old or damaged one):
        // it stays as it is stored, and so do the objects found inside it.
        list.resize(holders);
        // The nested holders went first because their entries point into this presentation's
        // records. The presentation then goes before the replacement file it was given as output.
        entry.reset();
        storage.releaseReplacementFile();
    }
}

// The object's compound file, inflated into a temporary file; null when the record holds no
// compressed storage of the size it states.
TempFilePtr EmbeddedPPT::unpack(PowerPointPresentation& owner, Record& storage, std::uint32_t offset) {
    InputStream& in = owner.document()->input();
    Record header;
    // The header is read again from the source stream to bring the input to the record's body,
    // where the size prefix comes first.
    header.readHeaderAt(in, offset);
    if (header.length() < 4)
        return nullptr;
    std::uint8_t prefix[4];
    readExact(in, prefix, 4, u"Error reading ExOleObjStg");
    const std::uint32_t stated = le::u32(prefix);
    // Instance 1 marks a compressed storage, as writeBack sets it. A containing file of 1,000,000
    // bytes allows a stated size of up to 64,000,000.
    if (storage.instance() != 1 || stated == 0 ||
        stated > kMaxInflation * std::max<std::uint64_t>(sizeOfFile(owner.sourcePath()), 1))
        return nullptr;
    auto file = std::make_shared<TempFile>();
    // The four prefix bytes are already consumed, so a record of length 104 leaves 100 bytes to
    // inflate. The length test above keeps the subtraction from wrapping.
    LimitedInputStream body(&in, header.length() - 4);
    ZlibInputStream inflated(&body);
    TempFileOutputStream out(*file);
    if (copyStreamLimited(inflated, out, stated) != stated)
        return nullptr;
    out.close();
    return file;
}

void EmbeddedPPT::writeBack() {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        writeBack(**it);
}

void EmbeddedPPT::writeBack(Entry& entry) {
    if (!entry.presentation)
        return;
    Record& storage = *entry.storage;
    if (entry.presentation->isEncrypted()) {
        entry.exEmbed->setProcessed(true);
        storage.releaseReplacementFile();
        return;
    }
    // Unlike in the encrypted case, exEmbed is not marked as processed here.
    if (!entry.presentation->optimize(settings_, progress_)) {
        storage.releaseReplacementFile();
        return;
    }
    entry.presentation->save();
    entry.presentation->commitOutput();
    entry.presentation.reset(); // completes the output: the record's replacement file
    const std::int64_t size = storage.replacementFile().getSize();
    // The limit is four below the largest 32-bit value, which leaves room for the size prefix in
    // the record length.
    if (size <= 0 || size > 0xFFFFFFFBll) {
        storage.releaseReplacementFile();
        return;
    }
    // A 50,000-byte file compressed to 20,000 gets instance 1, prefix 50,000 and length 20,004.
    // Left uncompressed, it gets instance 0, no prefix and length 50,000.
    if (!storage.compressReplacementFile()) {
        storage.setInstance(0);
        storage.setLength(static_cast<std::uint32_t>(size));
    } else if (const std::int64_t compressed = storage.replacementFile().getSize(); compressed <= 0xFFFFFFFBll) {
        storage.setInstance(1);
        storage.setSizePrefix(static_cast<std::uint32_t>(size));
        storage.setLength(static_cast<std::uint32_t>(compressed + 4));
    } else {
        // Data that does not compress can grow past the limit even though its plain size was
        // within it.
        storage.releaseReplacementFile();
        return;
    }
    entry.exEmbed->setProcessed(true);
}
