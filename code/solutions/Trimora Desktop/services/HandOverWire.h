// The byte form of the requests between two instances on the instance channel. A request is a
// 12-byte header (message, data word, byte count; each 32-bit little-endian) and that many
// bytes; every request is answered by one 32-bit little-endian result.
//   probe           data 0, the bytes of the probe's name "UWM_ARE_YOU_ME-{...}" (UTF-16LE);
//                   result 1 when the receiver is the running instance
//   bring to front  no bytes; result 1
//   copy data       data = the record's kind, the hand-over record's bytes; result 1 when taken
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/IInstanceChannel.h"

enum class HandOverMessage : std::uint32_t { Probe = 1, BringToFront = 2, CopyData = 3 };

class HandOverWire {
public:
    static constexpr std::size_t kHeaderBytes = 12;
    static constexpr std::size_t kReplyBytes = 4;
    // Enough for a hand-over record of any path the file system takes.
    static constexpr std::size_t kMaxDataBytes = 16 + 2 * (32767 + 1);

    static std::string request(HandOverMessage message, std::uint32_t data, std::string_view bytes);
    static std::string probeRequest();
    static std::string reply(std::uint32_t result);
    // The result of a whole reply; nothing for any other byte count.
    static std::optional<std::uint32_t> parseReply(std::string_view bytes);
};

// The running instance's end of one connection. Bytes are fed as they arrive; each whole request
// is answered through the receiver and its reply appended to the output. An unknown message or a
// byte count above the record's limit ends the session (the connection is then closed).
class HandOverSession {
public:
    explicit HandOverSession(IInstanceRequests& receiver) : receiver_(receiver) {}
    // False when the connection must be closed.
    bool receive(std::string_view bytes, std::string& replies);

private:
    IInstanceRequests& receiver_;
    std::string pending_;
};
