/*
 * Describes images, both XObjects and inline ones, and decodes their samples. The size comes from
 * the dictionary, with a JPEG 2000 header filling gaps, and is checked against limits and the
 * stored bytes before decoding starts. The filter chain is then split: qpdf undoes the general
 * filters, a DCT or CCITT decoder handles a last image filter, and ExactLength trims or pads the
 * output to the computed size on its way to the sink. Once replaceData has recorded an image in
 * the shared replaced set, checkedLength refuses to read its samples.
 */
#include "platform/pdflib/Image.h"

#include <limits>
#include <map>

#include "platform/pdflib/Guard_p.h"
#include "platform/pdflib/ImageCodecs_p.h"
#include "platform/pdflib/Image_p.h"
#include "platform/pdflib/Object_p.h"
#include "platform/pdflib/StreamReading_p.h"

namespace pdflib {

using detail::guarded;

namespace {

// Past these the dictionary cannot describe a real image.
constexpr std::int64_t kMaxDimension = std::int64_t(1) << 24;
// Only this much of a JPEG 2000 stream is read to find its header.
constexpr std::size_t kJPXHeaderBytes = 64 * 1024;
// Where a JPEG's frame header is looked for; one past it (after large metadata) gets no reduction.
constexpr std::size_t kJPEGHeaderBytes = 256 * 1024;

// Short keys of inline image dictionaries. Keys and values need separate tables: /I is
// /Interpolate as a key but /Indexed as a value.
const std::map<std::string, std::string>& keyAbbreviations() {
    static const std::map<std::string, std::string> names{{"/BPC", "/BitsPerComponent"},
                                                          {"/CS", "/ColorSpace"},
                                                          {"/D", "/Decode"},
                                                          {"/DP", "/DecodeParms"},
                                                          {"/F", "/Filter"},
                                                          {"/H", "/Height"},
                                                          {"/IM", "/ImageMask"},
                                                          {"/I", "/Interpolate"},
                                                          {"/W", "/Width"},
                                                          {"/L", "/Length"}};
    return names;
}

// Filter and colour space names share one table; a name not in it comes back unchanged.
std::string expandedName(const std::string& name) {
    static const std::map<std::string, std::string> names{
        {"/AHx", "/ASCIIHexDecode"}, {"/A85", "/ASCII85Decode"},  {"/LZW", "/LZWDecode"},
        {"/Fl", "/FlateDecode"},     {"/RL", "/RunLengthDecode"}, {"/CCF", "/CCITTFaxDecode"},
        {"/DCT", "/DCTDecode"},      {"/G", "/DeviceGray"},       {"/RGB", "/DeviceRGB"},
        {"/CMYK", "/DeviceCMYK"},    {"/I", "/Indexed"}};
    const auto it = names.find(name);
    return it == names.end() ? name : it->second;
}

// Builds a copy and leaves the original alone: [/I /RGB 255 ...] becomes [/Indexed /DeviceRGB 255
// ...]. An array within the outer array is expanded too, but arrays deeper than that are passed on
// as they are, which bounds the recursion.
QPDFObjectHandle expandedValue(QPDFObjectHandle value, int depth) {
    if (value.isName())
        return QPDFObjectHandle::newName(expandedName(value.getName()));
    if (value.isArray() && depth < 2) {
        QPDFObjectHandle copy = QPDFObjectHandle::newArray();
        for (QPDFObjectHandle item : value.getArrayAsVector())
            copy.appendItem(expandedValue(item, depth + 1));
        return copy;
    }
    return value;
}

// One filter with its parameters. An empty name stands for no filter, which is how splitChain
// reports a chain without an image codec.
struct FilterStep {
    std::string name;
    QPDFObjectHandle parameters = QPDFObjectHandle::newNull();
};

// Lists the filters in the order they are undone. A /Filter that is neither a name nor an array
// gives an empty chain, so the data counts as plain samples.
std::vector<FilterStep> filterChain(QPDFObjectHandle dictionary) {
    std::vector<FilterStep> steps;
    QPDFObjectHandle filter = dictionary.getKey("/Filter");
    QPDFObjectHandle parameters = dictionary.getKey("/DecodeParms");
    if (filter.isName()) {
        // A single filter may still have its parameters wrapped in an array; the first item is
        // then used.
        steps.push_back({filter.getName(), parameters.isArray() ? parameters.getArrayItem(0) : parameters});
    } else if (filter.isArray()) {
        const int n = filter.getArrayNItems();
        for (int i = 0; i < n; ++i) {
            QPDFObjectHandle name = filter.getArrayItem(i);
            if (!name.isName())
                throw Error(kErrorDamaged, "image filter is not a name");
            steps.push_back({name.getName(), parameters.isArray() ? parameters.getArrayItem(i)
                                                                  : QPDFObjectHandle::newNull()});
        }
    }
    return steps;
}

// The filters decodeGeneral leaves to qpdf, and the only ones splitChain accepts ahead of an image
// codec.
bool isGeneralFilter(const std::string& name) {
    return name == "/ASCIIHexDecode" || name == "/ASCII85Decode" || name == "/LZWDecode" ||
           name == "/FlateDecode" || name == "/RunLengthDecode";
}

// The fallback also stands in for a value of the wrong type, a real number included.
std::int64_t integerParameter(QPDFObjectHandle parameters, const char* key, std::int64_t fallback) {
    if (!parameters.isDictionary())
        return fallback;
    QPDFObjectHandle value = parameters.getKey(key);
    return value.isInteger() ? value.getIntValue() : fallback;
}

bool booleanParameter(QPDFObjectHandle parameters, const char* key) {
    if (!parameters.isDictionary())
        return false;
    QPDFObjectHandle value = parameters.getKey(key);
    return value.isBool() && value.getBoolValue();
}

// The most bytes a filter makes of one byte: deflate's limit is 1032 to 1, an LZW code of at
// least 9 bits gives at most 4096 bytes, a run-length pair 128, an ASCII85 "z" 4; a JPEG block of
// 64 samples takes at least 2 bits, a subsampled one stands for up to 16 times as many; a fax
// row takes at least 1 bit. Predictors only take bytes away.
std::uint64_t expansionLimit(const std::string& filter, std::uint64_t rowBytes) {
    if (filter == "/FlateDecode")
        return 1032;
    // 32768 / 9 is 3640 and a remainder, so adding 1 rounds up to 3641.
    if (filter == "/LZWDecode")
        return 4096 * 8 / 9 + 1;
    // A pair is two stored bytes, hence half of its 128.
    if (filter == "/RunLengthDecode")
        return 64;
    if (filter == "/ASCII85Decode")
        return 4;
    // One byte holds four blocks of 2 bits, each 64 samples, times 16 for subsampling: 4096.
    if (filter == "/DCTDecode")
        return 64 * 4 * 16;
    // Eight rows of 1 bit fit in a byte, and each gives a whole row of output.
    if (filter == "/CCITTFaxDecode")
        return 8 * rowBytes;
    // Enough for hex data, which shrinks when decoded.
    return 1;
}

// The most decoded bytes the stored bytes can give through the chain, saturating.
std::uint64_t decodableLength(std::uint64_t stored, const std::vector<FilterStep>& steps, std::uint64_t rowBytes) {
    // The factors multiply along the chain: 100 stored bytes under ASCII85 and then Flate can give
    // at most 100 * 4 * 1032 = 412800.
    std::uint64_t most = stored;
    for (const FilterStep& step : steps) {
        // At least 1, because a row length of 0 would make the fax factor 0 and the division below
        // fail.
        const std::uint64_t factor = std::max<std::uint64_t>(expansionLimit(step.name, rowBytes), 1);
        // Comparing by division finds the overflow before the multiplication could wrap.
        most = most > std::numeric_limits<std::uint64_t>::max() / factor ? std::numeric_limits<std::uint64_t>::max()
                                                                         : most * factor;
    }
    return most;
}

// The data with the general-purpose filters of the steps undone, through a scratch stream that
// is dropped again afterwards; no more than maxBytes of it.
std::string decodeGeneral(QPDF& qpdf, std::string raw, const std::vector<FilterStep>& steps, std::size_t maxBytes) {
    // With nothing to undo, the bytes come back at full length; maxBytes applies only to filtered
    // data.
    if (steps.empty())
        return raw;
    QPDFObjectHandle scratch = qpdf.newStream(raw);
    QPDFObjectHandle filters = QPDFObjectHandle::newArray(), parameters = QPDFObjectHandle::newArray();
    for (FilterStep step : steps) {
        filters.appendItem(QPDFObjectHandle::newName(step.name));
        // A null holds the place of missing parameters, so both arrays keep the same index for the
        // same filter.
        parameters.appendItem(step.parameters.isDictionary() ? step.parameters : QPDFObjectHandle::newNull());
    }
    scratch.getDict().replaceKey("/Filter", filters);
    scratch.getDict().replaceKey("/DecodeParms", parameters);
    // Taken before decoding, because both the normal and the failing path need it to put null in
    // the scratch object's place. Without that, each decode would leave a stream behind in the
    // document.
    const QPDFObjGen id = scratch.getObjGen();
    try {
        std::string decoded;
        detail::pipeStreamHead(scratch, qpdf_dl_specialized, maxBytes,
                               [&](std::string_view piece) { decoded.append(piece); });
        qpdf.replaceObject(id, QPDFObjectHandle::newNull());
        return decoded;
    } catch (...) {
        qpdf.replaceObject(id, QPDFObjectHandle::newNull());
        throw;
    }
}

} // namespace

// Only filter and colour space values are expanded; other values are taken over unchanged. Keys
// come in sorted order, where each short form precedes its full one, so if both /W and /Width are
// present the value of /Width is the one that stays.
QPDFObjectHandle detail::expandInlineDictionary(QPDFObjectHandle abbreviated) {
    QPDFObjectHandle expanded = QPDFObjectHandle::newDictionary();
    for (const std::string& key : abbreviated.getKeys()) {
        const auto it = keyAbbreviations().find(key);
        const std::string name = it == keyAbbreviations().end() ? key : it->second;
        QPDFObjectHandle value = abbreviated.getKey(key);
        expanded.replaceKey(name,
                            name == "/Filter" || name == "/ColorSpace" ? expandedValue(value, 0) : value);
    }
    return expanded;
}

bool Image::isXObject() const {
    return data_->external;
}

Object Image::object() const {
    return detail::wrap(data_->object);
}

Object Image::dictionary() const {
    return detail::wrap(data_->dictionary);
}

namespace {

// Looks at the last filter only, since that is the one that yields the samples.
bool isJPX(QPDFObjectHandle dictionary) {
    std::vector<FilterStep> steps = filterChain(dictionary);
    return !steps.empty() && steps.back().name == "/JPXDecode";
}

// The JPEG 2000 header of an image XObject, when the dictionary leaves something to it.
std::optional<detail::JPXHeader> jpxHeader(const Image::Data& data) {
    if (!data.external || !isJPX(data.dictionary))
        return std::nullopt;
    // Read on first use and kept in the image's data, so attributes() and colorSpace() do not each
    // read the stream again.
    if (!data.jpxHeader)
        data.jpxHeader = detail::readJPXHeader(detail::readStreamPrefix(data.object, kJPXHeaderBytes));
    return *data.jpxHeader;
}

} // namespace

// Wrong or missing entries give neutral values here and no error; decodedLength later treats a
// zero size or depth as an image without samples.
ImageAttributes Image::attributes() const {
    return guarded([&] {
        QPDFObjectHandle d = data_->dictionary;
        ImageAttributes a;
        const bool mask = d.getKey("/ImageMask").isBool() && d.getKey("/ImageMask").getBoolValue();
        QPDFObjectHandle maskEntry = d.getKey("/Mask");
        QPDFObjectHandle decode = d.getKey("/Decode");
        a.flags = (data_->external ? kImageExternal : 0u) | (mask ? kImageIsMask : 0u) |
                  (booleanParameter(d, "/Interpolate") ? kImageInterpolate : 0u) |
                  (decode.isArray() ? kImageHasDecode : 0u) |
                  (maskEntry.isStream() ? kImageMaskedByImage : 0u) |
                  (maskEntry.isArray() ? kImageMaskedByColorKey : 0u);
        // Clamped as 64-bit values before the cast, so a huge number cannot wrap in int and a
        // negative one becomes 0.
        a.width =
            static_cast<int>(std::clamp<std::int64_t>(integerParameter(d, "/Width", 0), 0, kMaxDimension));
        a.height =
            static_cast<int>(std::clamp<std::int64_t>(integerParameter(d, "/Height", 0), 0, kMaxDimension));
        // A mask has 1 bit per sample whatever its dictionary says.
        a.bitsPerComponent = mask ? 1
                                  : static_cast<int>(std::clamp<std::int64_t>(
                                        integerParameter(d, "/BitsPerComponent", 0), 0, 32));
        if (!mask && a.bitsPerComponent == 0)
            if (std::optional<detail::JPXHeader> header = jpxHeader(*data_))
                a.bitsPerComponent = header->bitsPerComponent;
        // An item that is not a number becomes 0.0 instead of being skipped, which keeps the later
        // ones at their positions.
        if (decode.isArray())
            for (QPDFObjectHandle v : decode.getArrayAsVector())
                a.decode.push_back(v.isNumber() ? v.getNumericValue() : 0.0);
        if (d.getKey("/Intent").isName())
            a.intent = d.getKey("/Intent").getName().substr(1);
        // A colour space that cannot be read costs only the indexed flag; the other attributes are
        // still returned.
        try {
            if (!mask && colorSpace().family() == "Indexed")
                a.flags |= kImageIndexed;
        } catch (const Error&) {
        }
        return a;
    });
}

// An empty ColorSpace is returned for masks, and for images where neither the dictionary nor a
// JPEG 2000 header tells one.
ColorSpace Image::colorSpace() const {
    return guarded([&] {
        QPDFObjectHandle d = data_->dictionary;
        if (d.getKey("/ImageMask").isBool() && d.getKey("/ImageMask").getBoolValue())
            return ColorSpace();
        QPDFObjectHandle space = d.getKey("/ColorSpace");
        if (space.isNull()) {
            std::optional<detail::JPXHeader> header = jpxHeader(*data_);
            if (!header)
                return ColorSpace();
            // The header's component count picks a device space: 1 is gray, 4 is CMYK and any
            // other count is taken as RGB.
            const char* device = header->components == 1   ? "/DeviceGray"
                                 : header->components == 4 ? "/DeviceCMYK"
                                                           : "/DeviceRGB";
            space = QPDFObjectHandle::newName(device);
        }
        // The resources go along because a colour space can be a name defined there.
        return ColorSpace::fromObject(detail::wrap(space), detail::wrap(data_->resources));
    });
}

// Returns 0 when the size cannot be told, which checkedLength turns into an error. Rows are padded
// to whole bytes: 10 one-bit pixels take (10 + 7) / 8 = 2 bytes, so 3 such rows take 6.
std::uint64_t Image::decodedLength() const {
    const ImageAttributes a = attributes();
    int components = 0;
    try {
        components = (a.flags & kImageIsMask) ? 1 : colorSpace().components();
    } catch (const Error&) {
        return 0; // no colour space, no samples
    }
    const int bits = a.bitsPerComponent;
    if (a.width <= 0 || a.height <= 0 || components <= 0 || components > 32 ||
        (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16))
        return 0;
    // The limits above keep this within 64 bits: 2^24 pixels of 32 components at 16 bits are 2^33
    // bits a row, and 2^24 such rows are 2^54 bytes.
    const std::uint64_t rowBits =
        std::uint64_t(a.width) * static_cast<unsigned>(bits) * static_cast<unsigned>(components);
    return (rowBits + 7) / 8 * static_cast<std::uint64_t>(a.height);
}

namespace {

// Passes on exactly `length` bytes: what comes past them is dropped, and what is missing at the
// end is made up with zeros.
class ExactLength {
public:
    // Keeps a reference to the sink, which must therefore outlive this object.
    ExactLength(std::uint64_t length, const std::function<void(std::string_view)>& sink)
        : left_(length), sink_(sink) {}

    void operator()(std::string_view piece) {
        // With 10 bytes left, pieces of 6 and 7 bytes pass on 6 and then 4. Once nothing is left,
        // the sink is no longer called.
        const std::uint64_t n = std::min<std::uint64_t>(piece.size(), left_);
        if (n > 0)
            sink_(piece.substr(0, static_cast<std::size_t>(n)));
        left_ -= n;
    }
    // To be called after the last piece. Padding goes out in blocks of up to 64 KiB, so a large
    // gap needs no buffer of its own size: 100000 missing bytes go as 65536 and 34464.
    void finish() {
        static const std::string zeros(64 * 1024, '\0');
        while (left_ > 0) {
            const std::uint64_t n = std::min<std::uint64_t>(left_, zeros.size());
            sink_(std::string_view(zeros.data(), static_cast<std::size_t>(n)));
            left_ -= n;
        }
    }

private:
    std::uint64_t left_;
    const std::function<void(std::string_view)>& sink_;
};

detail::CCITTParameters ccittParameters(QPDFObjectHandle parameters, int rows) {
    detail::CCITTParameters p;
    // Only the sign of /K selects the fax scheme, so clamping to -1, 0 or 1 loses nothing.
    p.k = static_cast<int>(std::clamp<std::int64_t>(integerParameter(parameters, "/K", 0), -1, 1));
    p.columns = static_cast<int>(
        std::clamp<std::int64_t>(integerParameter(parameters, "/Columns", 1728), 0, kMaxDimension));
    // The row count comes from the caller, which passes the image's height; /Rows is not
    // consulted.
    p.rows = rows;
    p.encodedByteAlign = booleanParameter(parameters, "/EncodedByteAlign");
    p.blackIs1 = booleanParameter(parameters, "/BlackIs1");
    return p;
}

// The general-purpose filters of the chain and the one after them that qpdf does not undo.
std::pair<std::vector<FilterStep>, FilterStep> splitChain(QPDFObjectHandle dictionary) {
    // Only the last filter may be an image codec. [/ASCII85Decode /DCTDecode] splits into one
    // general step and DCT, while [/DCTDecode /FlateDecode] throws because DCT stays among the
    // steps.
    std::vector<FilterStep> steps = filterChain(dictionary);
    FilterStep special;
    if (!steps.empty() && !isGeneralFilter(steps.back().name)) {
        special = steps.back();
        steps.pop_back();
    }
    for (const FilterStep& step : steps)
        if (!isGeneralFilter(step.name))
            throw Error(kErrorUnsupported, "image filter " + step.name.substr(1) + " not supported here");
    // JPEG 2000 ends here too: its attributes can be read, but its samples are not decoded.
    if (!special.name.empty() && special.name != "/DCTDecode" && special.name != "/CCITTFaxDecode")
        throw Error(kErrorUnsupported, "image filter " + special.name.substr(1) + " not supported here");
    return {steps, special};
}

} // namespace

std::string Image::samples() const {
    std::string bytes;
    // Reserves nothing for a length over the limit; streamSamples throws for it before any piece
    // arrives.
    if (const std::uint64_t length = decodedLength(); length <= kMaxDecodedImageBytes)
        bytes.reserve(static_cast<std::size_t>(length));
    streamSamples([&](std::string_view piece) { bytes.append(piece); });
    return bytes;
}

// Makes the same checks as streamSamples does at full size, without decoding anything.
void Image::checkSamples() const {
    guarded([&] { checkedLength(); });
}

// Gives the full-size sample length, or throws when decoding should not begin. A 1000 by 1000 RGB
// image at 8 bits needs 3000000 bytes, so 500 stored Flate bytes, good for 516000 at most, are
// refused.
std::uint64_t Image::checkedLength() const {
    if (data_->external && data_->replaced && data_->replaced->count(data_->object.getObjGen()) != 0)
        throw Error(kErrorReplaced, "image data was replaced in this session");
    const std::uint64_t length = decodedLength();
    if (length == 0)
        throw Error(kErrorDamaged, "image has no samples");
    if (length > kMaxDecodedImageBytes)
        throw Error(kErrorLimit, "image larger than allowed");
    // The codec goes back on the end, so that the bound covers the whole chain in decoding order.
    auto [steps, special] = splitChain(data_->dictionary);
    if (!special.name.empty())
        steps.push_back(special);
    const std::uint64_t stored = data_->external ? static_cast<std::uint64_t>(detail::storedStreamLength(data_->object))
                                                 : data_->inlineData.size();
    // The height cannot be 0 here, since length would then be 0 and have thrown above. The
    // quotient is exactly the bytes of one row.
    if (decodableLength(stored, steps, length / static_cast<std::uint64_t>(attributes().height)) < length)
        throw Error(kErrorDamaged, "image data too short for the image's size");
    return length;
}

void Image::streamSamples(const std::function<void(std::string_view)>& sink, int reduction) const {
    guarded([&] {
        const ImageAttributes a = attributes();
        std::uint64_t length = checkedLength();
        const auto [steps, special] = splitChain(data_->dictionary);
        // Reduced decoding exists only for 8-bit DCT images, by 2, 4 or 8.
        if (reduction != 1) {
            if (special.name != "/DCTDecode" || a.bitsPerComponent != 8 ||
                (reduction != 2 && reduction != 4 && reduction != 8))
                throw Error(kErrorUnsupported, "image cannot be decoded at a reduced size");
            // At 8 bits, dividing by width and height leaves the component count. For 1000 by 600
            // RGB reduced by 4 that is 1800000 / 1000 / 600 = 3, and 3 * 250 * 150 = 112500 bytes.
            length = length / static_cast<std::uint64_t>(a.width) / static_cast<std::uint64_t>(a.height) *
                     static_cast<std::uint64_t>(reducedLength(a.width, reduction)) *
                     static_cast<std::uint64_t>(reducedLength(a.height, reduction));
        }
        ExactLength exact(length, sink);
        // The lambda captures exact by reference. Storing exact itself in the function would copy
        // it, and finish() would then pad as if nothing had been passed on.
        const std::function<void(std::string_view)> out = [&](std::string_view piece) { exact(piece); };
        // Samples are decoded no further than the image needs: what follows is never looked at.
        if (data_->external && special.name.empty()) {
            detail::pipeStreamHead(data_->object, qpdf_dl_specialized, static_cast<std::size_t>(length), out);
        } else {
            // Read without decoding, because the filters are undone below and the codec needs its
            // own encoded data.
            std::string raw = data_->external
                                  ? detail::readStream(data_->object, qpdf_dl_none, kMaxDecodedImageBytes)
                                  : data_->inlineData;
            // Without a codec the output is the samples, so length is enough. Ahead of a codec the
            // size of the encoded data is not known, and the general limit applies.
            std::string bytes = decodeGeneral(*data_->qpdf, std::move(raw), steps,
                                              special.name.empty() ? static_cast<std::size_t>(length)
                                                                   : kMaxDecodedImageBytes);
            if (special.name == "/DCTDecode")
                detail::decodeDCT(bytes, static_cast<int>(integerParameter(special.parameters, "/ColorTransform", -1)),
                                  reduction, kMaxDecodedImageBytes, out);
            else if (special.name == "/CCITTFaxDecode")
                out(detail::decodeCCITT(bytes, ccittParameters(special.parameters, a.height), kMaxDecodedImageBytes));
            else
                out(bytes);
        }
        // Only after every decoder has finished is it known how much is missing.
        exact.finish();
    });
}

// Works for XObjects only. The data must already be encoded as filter and decodeParms say, since
// it is stored as given.
void Image::replaceData(std::string encoded, const Object& filter, const Object& decodeParms) const {
    guarded([&] {
        if (!data_->external)
            throw Error(kErrorGeneral, "an inline image has no stream");
        QPDFObjectHandle stream = data_->object;
        stream.replaceStreamData(std::move(encoded), detail::unwrap(filter), detail::unwrap(decodeParms));
        // Recorded by object number, so another Image of the same stream that shares this set also
        // refuses to decode it.
        if (data_->replaced)
            data_->replaced->insert(stream.getObjGen());
    });
}

int Image::sampleReduction(int minWidth, int minHeight) const {
    try {
        return reductionFor(minWidth, minHeight);
    } catch (const Error&) {
        return 1; // what cannot be told is decoded at full size
    }
}

// Finds the largest reduction that still covers the wanted size, or 1 when the image does not
// qualify. The caller can pass the result to streamSamples, whose conditions for a reduction are
// met by what is tested here.
int Image::reductionFor(int minWidth, int minHeight) const {
    return guarded([&] {
        const ImageAttributes a = attributes();
        if (!data_->external || a.bitsPerComponent != 8 || (a.flags & kImageIsMask))
            return 1;
        const auto [steps, special] = splitChain(data_->dictionary);
        // With another filter in front, the stored bytes would not begin with the JPEG header that
        // is read next.
        if (special.name != "/DCTDecode" || !steps.empty())
            return 1;
        const std::optional<detail::DCTHeader> header =
            detail::readDCTHeader(detail::readStreamPrefix(data_->object, kJPEGHeaderBytes));
        // The reduced length is computed from the dictionary, so a JPEG with a different size or
        // component count would fill the rows wrongly.
        if (!header || header->width != static_cast<std::uint32_t>(a.width) ||
            header->height != static_cast<std::uint32_t>(a.height) || header->components != colorSpace().components())
            return 1;
        // Largest first: for 4000 by 3000 pixels and a minimum of 600 by 400, 8 gives a width of
        // 500 and fails, and 4 gives 1000 by 750 and is returned.
        for (int reduction : {8, 4, 2})
            if (reducedLength(a.width, reduction) >= minWidth && reducedLength(a.height, reduction) >= minHeight)
                return reduction;
        return 1;
    });
}

} // namespace pdflib
