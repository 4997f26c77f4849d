// Reading content streams: only q, Q, cm, Do, BI/ID/EI, BMC, BDC and EMC are kept (and, when
// asked, Tf, gs and the text-showing operators), each with where its operands lie in the stream,
// so that a changed operator can be written back without touching anything else.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include "platform/pdflib/ContentLexer_p.h"
#include "platform/pdflib/ContentModel_p.h"
#include "platform/pdflib/Error.h"

namespace pdflib::detail {

namespace {

using Lexer = ContentLexer;

constexpr std::size_t kMaxOperands = 6; // cm has the most that matter
constexpr int kMaxNesting = 64;         // arrays and dictionaries among operands

struct Operand {
    Lexer::Type type;
    std::string value;
    std::size_t begin, end;
};

bool isNumber(const Operand& o) {
    return o.type == Lexer::Integer || o.type == Lexer::Real;
}

// Parsed without the C locale: under a locale with a decimal comma "0.5" would read as 0.
double number(const Operand& o) {
    std::string_view text = o.value;
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return 0; // out of range for a double: no sensible matrix either way
    return value;
}

// Components of the colour spaces an inline image may name without resources; 0 otherwise.
int inlineComponents(QPDFObjectHandle space) {
    if (space.isArray() && space.getArrayNItems() > 0)
        space = space.getArrayItem(0);
    if (!space.isName())
        return 0;
    const std::string name = space.getName();
    if (name == "/G" || name == "/DeviceGray" || name == "/I" || name == "/Indexed")
        return 1;
    if (name == "/RGB" || name == "/DeviceRGB")
        return 3;
    if (name == "/CMYK" || name == "/DeviceCMYK")
        return 4;
    return 0;
}

std::int64_t entry(QPDFObjectHandle dictionary, const char* abbreviation, const char* name) {
    QPDFObjectHandle value = dictionary.getKey(abbreviation);
    if (!value.isInteger())
        value = dictionary.getKey(name);
    return value.isInteger() ? value.getIntValue() : 0;
}

// The byte length of an unfiltered inline image's data; 0 when it cannot be told.
std::uint64_t unfilteredLength(QPDFObjectHandle d) {
    if (!d.getKey("/F").isNull() || !d.getKey("/Filter").isNull())
        return 0;
    const bool mask = d.getKey("/IM").isBool()
                          ? d.getKey("/IM").getBoolValue()
                          : d.getKey("/ImageMask").isBool() && d.getKey("/ImageMask").getBoolValue();
    const std::int64_t width = entry(d, "/W", "/Width"), height = entry(d, "/H", "/Height");
    const std::int64_t bits = mask ? 1 : entry(d, "/BPC", "/BitsPerComponent");
    QPDFObjectHandle space = d.getKey("/CS").isNull() ? d.getKey("/ColorSpace") : d.getKey("/CS");
    const int components = mask ? 1 : inlineComponents(space);
    constexpr std::int64_t kMax = std::int64_t(1) << 24;
    if (width <= 0 || height <= 0 || width > kMax || height > kMax || bits <= 0 || bits > 16 ||
        components == 0)
        return 0;
    return static_cast<std::uint64_t>((width * bits * components + 7) / 8 * height);
}

class Parser {
public:
    explicit Parser(ParsedStream& stream) : stream_(stream), lexer_(stream.bytes) {}

    void run() {
        while (next()) {
        }
        stream_.complete = ended_;
    }

private:
    // False at the end, or at content that cannot be read.
    bool next() {
        const Lexer::Token token = lexer_.next();
        switch (token.type) {
        case Lexer::End:
            ended_ = true;
            return false;
        case Lexer::Bad:
            return false;
        case Lexer::ArrayOpen:
        case Lexer::DictOpen:
            if (depth_++ == 0) {
                compoundBegin_ = token.begin;
                compoundType_ = token.type;
                arrayText_.clear();
            }
            return depth_ <= kMaxNesting;
        case Lexer::ArrayClose:
        case Lexer::DictClose:
            if (depth_ > 0 && --depth_ == 0)
                push({compoundType_, std::move(arrayText_), compoundBegin_, token.end});
            return true;
        case Lexer::Word:
            if (depth_ > 0)
                return true;
            if (lexer_.text(token) == "BI")
                return inlineImage();
            operate(lexer_.text(token));
            return true;
        default:
            if (depth_ == 0)
                push({token.type, value(token), token.begin, token.end});
            else if (depth_ == 1 && token.type == Lexer::String && compoundType_ == Lexer::ArrayOpen &&
                     stream_.withText)
                arrayText_ += lexer_.string(token); // a TJ array's text, read on the one pass
            return true;
        }
    }

    // Only names and numbers are read by value, and strings for the text walk; the others are
    // found by where they lie.
    std::string value(const Lexer::Token& token) const {
        switch (token.type) {
        case Lexer::Name:
            return lexer_.name(token);
        case Lexer::Integer:
        case Lexer::Real:
            return std::string(lexer_.text(token));
        case Lexer::String:
            return stream_.withText ? lexer_.string(token) : std::string();
        default:
            return {};
        }
    }

    void push(Operand operand) {
        if (operands_.size() == kMaxOperands)
            operands_.erase(operands_.begin());
        operands_.push_back(std::move(operand));
    }

    // The operator, and what it and its side-table entry take.
    void add(ParsedStream::Kind kind, std::size_t index, std::size_t entryBytes = 0) {
        stream_.footprint += sizeof(ParsedStream::Op) + entryBytes;
        if (stream_.footprint > kMaxParsedBytes)
            throw Error(kErrorLimit, "content stream has too many operators");
        stream_.ops.push_back({kind, static_cast<std::uint32_t>(index)});
    }

    const Operand* operand(std::size_t fromEnd) const {
        return fromEnd <= operands_.size() ? &operands_[operands_.size() - fromEnd] : nullptr;
    }

    void operate(std::string_view op) {
        if (op == "q") {
            add(ParsedStream::Save, 0);
        } else if (op == "Q") {
            add(ParsedStream::Restore, 0);
        } else if (op == "cm") {
            concat();
        } else if (op == "Do") {
            if (const Operand* name = operand(1); name && name->type == Lexer::Name) {
                stream_.names.push_back(name->value);
                add(ParsedStream::Draw, stream_.names.size() - 1, sizeof(std::string) + name->value.size());
            }
        } else if (op == "BMC" || op == "BDC") {
            beginMarked(op == "BDC", lexer_.position());
        } else if (op == "EMC") {
            add(ParsedStream::EndMarked, 0);
        } else if (stream_.withText) {
            textOperator(op);
        }
        operands_.clear();
    }

    void textOperator(std::string_view op) {
        if (op == "Tf" || op == "gs") {
            const Operand* name = operand(op == "Tf" ? 2 : 1);
            if (!name || name->type != Lexer::Name)
                return;
            stream_.names.push_back(name->value);
            add(op == "Tf" ? ParsedStream::SetFont : ParsedStream::SetState, stream_.names.size() - 1,
                sizeof(std::string) + name->value.size());
        } else if (op == "Tj" || op == "'" || op == "\"" || op == "TJ") {
            const Operand* shown = operand(1);
            if (!shown)
                return;
            std::string text;
            if (shown->type == Lexer::String || shown->type == Lexer::ArrayOpen)
                text = shown->value; // a TJ array's value is its strings, one after the other
            const std::size_t bytes = sizeof(std::string) + text.size();
            stream_.texts.push_back(std::move(text));
            add(ParsedStream::ShowText, stream_.texts.size() - 1, bytes);
        }
    }

    void concat() {
        if (operands_.size() < 6)
            return;
        double v[6];
        for (std::size_t i = 0; i < 6; ++i) {
            const Operand& o = *operand(6 - i);
            if (!isNumber(o))
                return;
            v[i] = number(o);
        }
        stream_.matrices.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
        add(ParsedStream::Concat, stream_.matrices.size() - 1, sizeof(Matrix));
    }

    void beginMarked(bool withProperties, std::size_t end) {
        const Operand* tag = operand(withProperties ? 2 : 1);
        const Operand* properties = withProperties ? operand(1) : nullptr;
        if (!tag || tag->type != Lexer::Name)
            return;
        MarkedOperator m;
        m.tag = tag->value.substr(1);
        m.begin = tag->begin;
        m.end = end;
        if (properties) {
            m.hasProperties = true;
            m.propertiesBegin = properties->begin;
            m.propertiesEnd = properties->end;
            m.propertiesNamed = properties->type == Lexer::Name;
            m.properties = m.propertiesNamed ? properties->value
                                             : stream_.bytes.substr(properties->begin, properties->end - properties->begin);
        }
        const std::size_t bytes = sizeof(MarkedOperator) + m.tag.size() + m.properties.size();
        stream_.marked.push_back(std::move(m));
        add(ParsedStream::BeginMarked, stream_.marked.size() - 1, bytes);
    }

    // BI, the dictionary's keys and values, ID, one white-space byte, the data, EI.
    bool inlineImage() {
        operands_.clear();
        const std::size_t dictionaryBegin = lexer_.position();
        std::size_t dictionaryEnd = dictionaryBegin;
        for (;;) {
            const Lexer::Token token = lexer_.next();
            if (token.type == Lexer::End || token.type == Lexer::Bad)
                return false;
            if (token.type == Lexer::Word && lexer_.text(token) == "ID") {
                dictionaryEnd = token.begin;
                break;
            }
        }
        QPDFObjectHandle dictionary;
        try {
            dictionary = QPDFObjectHandle::parse(
                "<<" + stream_.bytes.substr(dictionaryBegin, dictionaryEnd - dictionaryBegin) + ">>",
                "inline image");
        } catch (const std::exception&) {
            return false;
        }
        if (!dictionary.isDictionary())
            return false;
        lexer_.seek(std::min(lexer_.position() + 1, stream_.bytes.size())); // the white space after ID
        std::string data;
        if (!knownLengthData(dictionary, data) && !delimitedData(data))
            return false;
        const Lexer::Token ei = lexer_.next();
        if (ei.type != Lexer::Word || lexer_.text(ei) != "EI")
            return false;
        const std::size_t bytes = sizeof(InlineImage) + data.size();
        stream_.inlineImages.push_back({dictionary, std::move(data)});
        add(ParsedStream::DrawInline, stream_.inlineImages.size() - 1, bytes);
        return true;
    }

    // Unfiltered data has the length its dimensions give, and may hold "EI" itself: it is taken
    // by length when "EI" follows it there. Filtered data is found by looking for "EI".
    bool knownLengthData(QPDFObjectHandle dictionary, std::string& data) {
        const std::uint64_t length = unfilteredLength(dictionary);
        const std::size_t at = lexer_.position();
        if (length == 0 || length > stream_.bytes.size() - at)
            return false;
        std::size_t after = at + static_cast<std::size_t>(length);
        while (after < stream_.bytes.size() && std::isspace(static_cast<unsigned char>(stream_.bytes[after])))
            ++after;
        if (stream_.bytes.compare(after, 2, "EI") != 0)
            return false;
        data = stream_.bytes.substr(at, static_cast<std::size_t>(length));
        lexer_.seek(at + static_cast<std::size_t>(length));
        return true;
    }

    // Data whose end is found by looking for "EI", as qpdf's tokenizer finds it.
    bool delimitedData(std::string& data) {
        Buffer buffer(reinterpret_cast<unsigned char*>(stream_.bytes.data()), stream_.bytes.size());
        auto input = std::make_shared<BufferInputSource>("content stream", &buffer, false);
        input->seek(static_cast<qpdf_offset_t>(lexer_.position()), SEEK_SET);
        QPDFTokenizer tokenizer;
        tokenizer.allowEOF();
        tokenizer.expectInlineImage(input);
        const QPDFTokenizer::Token token = tokenizer.readToken(input, "inline image", true);
        if (token.getType() != QPDFTokenizer::tt_inline_image)
            return false;
        data = token.getValue();
        lexer_.seek(static_cast<std::size_t>(input->tell()));
        return true;
    }

    ParsedStream& stream_;
    Lexer lexer_;
    std::vector<Operand> operands_;
    int depth_ = 0;
    bool ended_ = false;
    std::size_t compoundBegin_ = 0;
    Lexer::Type compoundType_ = Lexer::ArrayOpen;
    std::string arrayText_; // the strings directly inside the open array, for the text walk
};

std::string nameToken(const std::string& name) {
    return QPDFObjectHandle::newName("/" + name).unparse();
}

} // namespace

void parseContentStream(ParsedStream& stream) {
    Parser(stream).run();
}

std::string rewrittenBytes(const ParsedStream& stream, const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    for (const auto& [index, edit] : stream.edits) {
        const MarkedOperator& m = stream.marked[index];
        out.append(bytes, at, m.begin - at);
        out += nameToken(edit.tag);
        if (m.hasProperties && edit.keepProperties)
            out.append(" ").append(bytes, m.propertiesBegin, m.propertiesEnd - m.propertiesBegin).append(" BDC");
        else
            out += " BMC";
        at = m.end;
    }
    out.append(bytes, at, std::string::npos);
    return out;
}

} // namespace pdflib::detail
