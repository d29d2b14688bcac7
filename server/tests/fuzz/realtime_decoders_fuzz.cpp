// Feeds arbitrary bytes to every decoder a client can reach: the WebSocket framing (whole and split in two),
// the long-polling payload, an Engine.IO frame and a Socket.IO packet, then re-encodes what was accepted.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "realtime/engine_packet.h"
#include "realtime/socket_packet.h"
#include "realtime/ws_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    using namespace korvel::realtime;

    std::vector<ws::Incoming> messages;
    ws::FrameReader whole(4096);
    (void)whole.feed(input, messages);
    ws::FrameReader split(4096);
    if (!split.feed(input.substr(0, size / 2), messages)) (void)split.feed(input.substr(size / 2), messages);
    for (const auto& message : messages) {
        std::string out;
        ws::append_frame(out, message.opcode, message.payload);
    }

    if (auto packets = decode_payload(input)) (void)encode_payload(*packets);
    if (auto frame = decode_frame(input, false)) (void)encode_text_frame(*frame);
    if (auto packet = decode_socket_packet(input)) {
        std::vector<std::string> attachments(packet->attachments, std::string(input.substr(0, 4)));
        if (attach_binaries(*packet, std::move(attachments))) (void)encode_socket_packet(*packet);
    }
    return 0;
}
