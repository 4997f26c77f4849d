/*
 * Builds the description texts that Exception::getMessage puts in brackets after the class text.
 * Each call assembles the text anew from the stored values, and a dual detail nests the
 * descriptions of the two parts it owns, so details inside details give nested brackets.
 */
#include "engine/errors/ErrorDetail.h"

#include <cstdio>

#include "platform/os/Text.h"

namespace {

// Going through unsigned char keeps a byte above 0x7F from being sign-extended into a wrong code
// unit.
std::u16string ascii(const char* text) {
    std::u16string out;
    for (; *text; ++text)
        out += static_cast<char16_t>(static_cast<unsigned char>(*text));
    return out;
}

} // namespace

std::u16string HRESULTErrorDetail::getDescription() const {
    const auto value = static_cast<std::uint32_t>(result_);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", value);
    std::u16string text = u"HRESULT(" + ascii(hex) + u")";
    // Bits 16 to 28 are the facility, and 7 is Win32: 0x80070005 gives 7, so its low half, 5, is
    // looked up, while 0x80030070 gives 3 and gets no system text.
    if (((value >> 16) & 0x1FFFu) == 7u) {
        if (auto system = os::systemMessage(value & 0xFFFFu))
            text += u" - " + *system;
    }
    if (!context_.empty())
        text += u" - " + context_;
    return text;
}

std::u16string ErrnoErrorDetail::getDescription() const {
    return u"errno(" + ascii(std::to_string(err_).c_str()) + u") - " + os::errnoText(err_);
}

DamagedFileDetail::DamagedFileDetail(std::u16string text) : detail_(new StringErrorDetail(std::move(text))) {}

DualErrorDetail::DualErrorDetail(ErrorDetail* first, ErrorDetail* second) : first_(first), second_(second) {}

ErrorDetail* reasonAndName(std::u16string reason, std::u16string name) {
    return new DualErrorDetail(new StringErrorDetail(std::move(reason)), new StringErrorDetail(std::move(name)));
}

ErrorDetail* limitAndName(std::u16string reason, std::u16string name) {
    return new DualErrorDetail(new LimitErrorDetail(std::move(reason)), new StringErrorDetail(std::move(name)));
}

std::u16string DualErrorDetail::getDescription() const {
    return u"[" + first_->getDescription() + u"," + second_->getDescription() + u"]";
}

std::u16string ZlibErrorDetail::getDescription() const {
    const char* name = nullptr;
    // A code without a case here, such as 1 or -1, is printed as its number.
    switch (code_) {
    case -6: name = "Z_VERSION_ERROR"; break;
    case -5: name = "Z_BUF_ERROR"; break;
    case -4: name = "Z_MEM_ERROR"; break;
    case -3: name = "Z_DATA_ERROR"; break;
    case -2: name = "Z_STREAM_ERROR"; break;
    default: break;
    }
    std::u16string text = u"zlib(" + (name ? ascii(name) : ascii(std::to_string(code_).c_str())) + u")";
    if (!message_.empty())
        text += u" - " + message_;
    return text;
}
