// Feeds arbitrary bytes to every decoder a client can reach: the long-polling payload, a WebSocket frame and
// a Socket.IO packet, then re-encodes what was accepted.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "realtime/engine_packet.h"
#include "realtime/socket_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    using namespace korvel::realtime;

    if (auto packets = decode_payload(input)) (void)encode_payload(*packets);
    if (auto frame = decode_frame(input, false)) (void)encode_text_frame(*frame);
    if (auto packet = decode_socket_packet(input)) {
        std::vector<std::string> attachments(packet->attachments, std::string(input.substr(0, 4)));
        if (attach_binaries(*packet, std::move(attachments))) (void)encode_socket_packet(*packet);
    }
    return 0;
}
