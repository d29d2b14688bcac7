#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Socket.IO v5 packets: "<type>[<attachments>-][<namespace>,][<ack id>][<JSON>]". Binary values inside the
// data are nlohmann binary values here and placeholders plus separate attachments on the wire.
namespace korvel::realtime {

// Keeps the key order of what clients send, so echoes and relays are byte-for-byte faithful.
using Json = nlohmann::ordered_json;

enum class SocketType : char {
    Connect = '0',
    Disconnect = '1',
    Event = '2',
    Ack = '3',
    ConnectError = '4',
    BinaryEvent = '5',
    BinaryAck = '6',
};

struct SocketPacket {
    SocketType type = SocketType::Event;
    std::string nsp = "/";
    std::optional<std::uint64_t> id;
    std::optional<Json> data;
    std::size_t attachments = 0;  // decoded binary packets: how many binary messages follow
};

struct EncodedPacket {
    std::string text;
    std::vector<std::string> attachments;
};

// Events and acks whose data holds binary values go out as their binary variants.
EncodedPacket encode_socket_packet(const SocketPacket& packet);

// Null when the text is not a valid packet (bad type, namespace, id, JSON or data shape for the type).
std::optional<SocketPacket> decode_socket_packet(std::string_view text);

// Puts the received attachments in place of the placeholders; false when they do not match.
bool attach_binaries(SocketPacket& packet, std::vector<std::string> attachments);

}  // namespace korvel::realtime
