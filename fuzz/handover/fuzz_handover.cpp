// Requests from another instance: the byte stream of the instance channel, cut into pieces as a
// socket may deliver it, and the hand-over records it carries.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/AddFilesCopyData.h"
#include "services/HandOverWire.h"

namespace {
struct Receiver : IInstanceRequests {
    bool areYouMe() override { return true; }
    void bringToFront() override {}
    bool copyData(std::uint32_t, std::string_view bytes) override { return AddFilesCopyData::decode(bytes).has_value(); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    Receiver receiver;
    HandOverSession session(receiver);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t piece = data[0] % 16 + 1;
    std::string replies;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        if (!session.receive(bytes.substr(at, piece), replies))
            break;
    }
    AddFilesCopyData::decode(bytes);
    return 0;
}
