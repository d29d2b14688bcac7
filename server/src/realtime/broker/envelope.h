#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "realtime/socket_packet.h"

// What one node asks of every node's sockets: an event to emit, a room for the sockets of a room to join
// or leave, or the sockets of a room to be disconnected. Travels between nodes as a MessagePack frame, so
// binary arguments stay binary and object keys keep their order.
namespace korvel::realtime {

enum class EnvelopeKind { Emit, Join, Leave, Disconnect };

struct Envelope {
    EnvelopeKind kind = EnvelopeKind::Emit;
    std::string origin;  // the node that published it
    std::string nsp = "/";
    // Emit: the rooms reached (empty: every socket of the namespace). Join and leave: the sockets that move.
    // Disconnect: the sockets that go.
    std::vector<std::string> rooms;
    std::string except;  // Emit: a socket id left out, empty for none
    std::string event;   // Emit
    Json args = Json::array();
    std::string room;  // Join and leave: the room joined or left
};

std::string encode_envelope(const Envelope& envelope);

// Null when the bytes are not a well-formed envelope.
std::optional<Envelope> decode_envelope(std::string_view bytes);

}  // namespace korvel::realtime
