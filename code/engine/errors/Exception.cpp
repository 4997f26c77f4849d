/*
 * Joins class text and detail into one message, in UTF-16 or UTF-8.
 */
#include "engine/errors/Exception.h"

#include "platform/os/Text.h"

std::u16string Exception::getMessage() const {
    std::u16string message = getText();
    if (detail_) {
        message += u" [";
        message += detail_->getDescription();
        message += u"]";
    }
    return message;
}

const char* Exception::what() const noexcept {
    try {
        // Kept in the member so that the returned pointer stays valid after the call.
        what_ = os::utf16ToUtf8(os::withReplacementCharacters(getMessage())).value_or("General exception");
    } catch (...) {
        return "General exception";
    }
    return what_.c_str();
}
