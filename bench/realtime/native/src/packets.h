#pragma once

#include <string>
#include <string_view>

namespace korvel::load {

// What a text frame from the server means to the load generator. Everything it does not act on is `other`.
enum class PacketKind {
    open,          // Engine.IO open: the Socket.IO CONNECT may be sent
    ping,          // Engine.IO ping: answer with a pong
    connected,     // Socket.IO CONNECT acknowledged on the main namespace
    connectError,  // Socket.IO CONNECT refused
    closed,        // Engine.IO close or Socket.IO DISCONNECT: the server dropped the socket
    typing,        // a "korvel:typing" event; `channelId` names its conversation
    presence,      // a "korvel:presence" event
    other,
};

// The payload fields below are given as text: a string's contents as they stand in the frame (escapes kept),
// a number by its digits; empty when absent.
struct Packet {
    PacketKind kind = PacketKind::other;
    // For `typing`: the conversation id.
    std::string_view channelId{};
    // For `presence`: whose presence, and what it now is.
    std::string_view userId{};
    std::string_view status{};
    std::string_view statusText{};
};

// Reads only as much of the frame as the generator needs; never fails on malformed input.
Packet classifyPacket(std::string_view frame);

// The Engine.IO pong that answers a ping.
inline constexpr std::string_view kPong = "3";

// The Socket.IO CONNECT to the main namespace carrying the session token as its auth payload.
std::string connectPacket(std::string_view token);

// The "korvel:subscribe" event for one conversation.
std::string subscribePacket(std::string_view conversationId);

}  // namespace korvel::load
