/*
 * Turns hand-over requests into bytes and back for both ends of a connection. The sending side
 * builds a request and reads the four-byte answer with parseReply. The receiving side feeds
 * arriving chunks to HandOverSession, which keeps an incomplete tail in pending_ between calls and
 * answers complete requests in arrival order.
 */
#include "services/HandOverWire.h"

#include "settings/constants/RegisteredMessages.h"
#include "utils/TextConversion.h"

namespace {

void appendWord(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// The caller guarantees four bytes from offset on. The highest byte is read first, so 01 02 00 00
// gives 0x0201, or 513.
std::uint32_t wordAt(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    return value;
}

} // namespace

std::string HandOverWire::request(HandOverMessage message, std::uint32_t data, std::string_view bytes) {
    std::string out;
    appendWord(out, static_cast<std::uint32_t>(message));
    appendWord(out, data);
    appendWord(out, static_cast<std::uint32_t>(bytes.size()));
    out += bytes;
    return out;
}

std::string HandOverWire::probeRequest() { return request(HandOverMessage::Probe, 0, qvutils::toUTF16LE(UWM_ARE_YOU_ME)); }

std::string HandOverWire::reply(std::uint32_t result) {
    std::string out;
    appendWord(out, result);
    return out;
}

std::optional<std::uint32_t> HandOverWire::parseReply(std::string_view bytes) {
    if (bytes.size() != kReplyBytes)
        return std::nullopt;
    return wordAt(bytes, 0);
}

bool HandOverSession::receive(std::string_view bytes, std::string& replies) {
    pending_ += bytes;
    std::size_t used = 0;
    while (pending_.size() - used >= HandOverWire::kHeaderBytes) {
        const std::string_view rest = std::string_view(pending_).substr(used);
        const std::uint32_t message = wordAt(rest, 0);
        const std::uint32_t data = wordAt(rest, 4);
        const std::uint32_t count = wordAt(rest, 8);
        // Checked on the header alone, so an oversized request ends the session without waiting
        // for its announced bytes.
        if (count > HandOverWire::kMaxDataBytes)
            return false;
        // With 20 bytes left and a count of 10, only 8 payload bytes have arrived, so the request
        // waits for the next call.
        if (rest.size() - HandOverWire::kHeaderBytes < count)
            break;
        const std::string_view payload = rest.substr(HandOverWire::kHeaderBytes, count);
        std::uint32_t result = 0;
        switch (static_cast<HandOverMessage>(message)) {
        case HandOverMessage::Probe:
            result = payload == qvutils::toUTF16LE(UWM_ARE_YOU_ME) && receiver_.areYouMe() ? 1 : 0;
            break;
        case HandOverMessage::BringToFront:
            receiver_.bringToFront();
            result = 1;
            break;
        case HandOverMessage::CopyData:
            result = receiver_.copyData(data, payload) ? 1 : 0;
            break;
        default:
            return false;
        }
        replies += HandOverWire::reply(result);
        used += HandOverWire::kHeaderBytes + count;
    }
    // Erased only after the loop, because rest and payload are views into pending_ that a change
    // to it would invalidate.
    pending_.erase(0, used);
    return true;
}
