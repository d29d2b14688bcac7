#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Engine.IO v4 packets and their two wire forms: one WebSocket frame per packet, and the long-polling
// payload where packets are joined by a record separator and binary data travels as base64.
namespace korvel::realtime {

enum class EngineType : char {
    Open = '0',
    Close = '1',
    Ping = '2',
    Pong = '3',
    Message = '4',
    Upgrade = '5',
    Noop = '6',
};

struct EnginePacket {
    EngineType type = EngineType::Message;
    std::string data;
    bool binary = false;  // only messages carry binary data

    static EnginePacket text(std::string data) { return {EngineType::Message, std::move(data), false}; }
    static EnginePacket bytes(std::string data) { return {EngineType::Message, std::move(data), true}; }
    bool operator==(const EnginePacket&) const = default;
};

inline constexpr char kRecordSeparator = '\x1e';

// A packet encoded once for the wire and shared by every connection it goes to: a text packet as its
// WebSocket frame (type digit and data), a binary message as its bytes. The long-polling payload is built
// from the same frames.
struct WireFrame {
    std::string bytes;
    bool binary = false;
};
using SharedFrame = std::shared_ptr<const WireFrame>;

SharedFrame to_wire(const EnginePacket& packet);

// A text frame is the type digit followed by the data; a binary frame is a binary message as is.
std::string encode_text_frame(const EnginePacket& packet);
std::optional<EnginePacket> decode_frame(std::string_view frame, bool binary);

std::string encode_payload(const std::vector<EnginePacket>& packets);
std::string encode_payload(const std::vector<SharedFrame>& frames);
// Null when any packet of the payload is malformed.
std::optional<std::vector<EnginePacket>> decode_payload(std::string_view payload);

std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace korvel::realtime
