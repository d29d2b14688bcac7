/*
 * Converts Engine.IO packets to and from their WebSocket and long-polling forms. A packet becomes
 * a shared wire frame first, and a polling payload is joined from such frames, so both transports
 * use the same encoding. Decoding is strict: one bad packet or bad base64 refuses the whole
 * payload.
 */
#include "realtime/engine_packet.h"

#include <sodium.h>

namespace korvel::realtime {
namespace {

constexpr int kBase64Variant = sodium_base64_VARIANT_ORIGINAL;

// The range matches the EngineType values exactly, which is what makes the cast in decode_frame()
// valid.
bool is_known_type(char type) { return type >= '0' && type <= '6'; }

}  // namespace

std::string encode_text_frame(const EnginePacket& packet) {
    std::string frame;
    frame.reserve(packet.data.size() + 1);
    frame.push_back(static_cast<char>(packet.type));
    frame += packet.data;
    return frame;
}

std::optional<EnginePacket> decode_frame(std::string_view frame, bool binary) {
    if (binary) return EnginePacket::bytes(std::string(frame));
    // "4hello" becomes a message with the data "hello", and "4" alone a message with empty data;
    // an empty frame has no type and is refused.
    if (frame.empty() || !is_known_type(frame.front())) return std::nullopt;
    return EnginePacket{static_cast<EngineType>(frame.front()), std::string(frame.substr(1)), false};
}

SharedFrame to_wire(const EnginePacket& packet) {
    if (packet.binary) return std::make_shared<const WireFrame>(WireFrame{packet.data, true});
    return std::make_shared<const WireFrame>(WireFrame{encode_text_frame(packet), false});
}

std::string encode_payload(const std::vector<EnginePacket>& packets) {
    std::vector<SharedFrame> frames;
    frames.reserve(packets.size());
    for (const auto& packet : packets) frames.push_back(to_wire(packet));
    return encode_payload(frames);
}

std::string encode_payload(const std::vector<SharedFrame>& frames) {
    std::string payload;
    for (const auto& frame : frames) {
        // An empty payload marks the first frame, which works because each entry adds at least a
        // type digit or the 'b'. The text "hi" and the bytes 01 02 become "4hi", the separator and
        // "bAQI=".
        if (!payload.empty()) payload.push_back(kRecordSeparator);
        if (frame->binary) {
            payload.push_back('b');
            payload += base64_encode(frame->bytes);
        } else {
            payload += frame->bytes;
        }
    }
    return payload;
}

std::optional<std::vector<EnginePacket>> decode_payload(std::string_view payload) {
    std::vector<EnginePacket> packets;
    for (;;) {
        const auto end = payload.find(kRecordSeparator);
        const auto part = payload.substr(0, end);
        // The letter cannot be confused with a packet type, since those are digits.
        if (!part.empty() && part.front() == 'b') {
            auto bytes = base64_decode(part.substr(1));
            if (!bytes) return std::nullopt;
            packets.push_back(EnginePacket::bytes(std::move(*bytes)));
        } else {
            // An empty part fails here, so an empty payload or a trailing separator makes the
            // result null.
            auto packet = decode_frame(part, false);
            if (!packet) return std::nullopt;
            packets.push_back(std::move(*packet));
        }
        if (end == std::string_view::npos) break;
        payload.remove_prefix(end + 1);
    }
    return packets;
}

std::string base64_encode(std::string_view bytes) {
    // The length libsodium gives includes the NUL: two bytes need 5, of which 4 remain after the
    // resize.
    std::string text(sodium_base64_encoded_len(bytes.size(), kBase64Variant), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), kBase64Variant);
    text.resize(text.size() - 1);  // the terminating NUL
    return text;
}

std::optional<std::string> base64_decode(std::string_view text) {
    // An upper bound, with room for an incomplete last group: "AQI=" reserves 6 bytes and the
    // resize below keeps 2.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium reports where it stopped and does not fail on a stray
    // character, so the comparison with the end of the text is what refuses trailing junk.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, &end, kBase64Variant) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

}  // namespace korvel::realtime
