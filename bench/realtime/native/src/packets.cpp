#include "packets.h"

#include <nlohmann/json.hpp>

namespace korvel::load {

namespace {

constexpr std::string_view kTypingEvent = R"(42["korvel:typing",)";
constexpr std::string_view kPresenceEvent = R"(42["korvel:presence",)";
constexpr std::string_view kChannelIdKey = R"("channelId")";

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view skipSpace(std::string_view text) {
    while (!text.empty() && isJsonSpace(text.front())) text.remove_prefix(1);
    return text;
}

// The value of "channelId" in the event's payload, as text: a string's contents or a scalar's characters.
std::string_view channelIdOf(std::string_view payload) {
    const auto key = payload.find(kChannelIdKey);
    if (key == std::string_view::npos) return {};
    auto rest = skipSpace(payload.substr(key + kChannelIdKey.size()));
    if (rest.empty() || rest.front() != ':') return {};
    rest = skipSpace(rest.substr(1));
    if (rest.empty()) return {};
    if (rest.front() == '"') {
        rest.remove_prefix(1);
        const auto end = rest.find('"');
        return end == std::string_view::npos ? std::string_view{} : rest.substr(0, end);
    }
    const auto end = rest.find_first_of(",} \t\r\n]");
    return end == std::string_view::npos ? std::string_view{} : rest.substr(0, end);
}

// A Socket.IO packet of type `type` on the main namespace ("4" + type, then the end or a payload, never "/").
bool isMainNamespace(std::string_view frame, char type) {
    return frame.size() >= 2 && frame[1] == type && (frame.size() == 2 || frame[2] != '/');
}

}  // namespace

Packet classifyPacket(std::string_view frame) {
    if (frame.empty()) return {};
    switch (frame.front()) {
        case '0':
            return {PacketKind::open, {}};
        case '1':
            return {PacketKind::closed, {}};
        case '2':
            return {PacketKind::ping, {}};
        case '4':
            break;
        default:
            return {};
    }
    if (frame.starts_with(kTypingEvent)) {
        return {PacketKind::typing, channelIdOf(frame.substr(kTypingEvent.size()))};
    }
    if (frame.starts_with(kPresenceEvent)) return {PacketKind::presence, {}};
    if (isMainNamespace(frame, '0')) return {PacketKind::connected, {}};
    if (isMainNamespace(frame, '1')) return {PacketKind::closed, {}};
    if (isMainNamespace(frame, '4')) return {PacketKind::connectError, {}};
    return {};
}

std::string connectPacket(std::string_view token) { return "40" + nlohmann::json{{"token", token}}.dump(); }

std::string subscribePacket(std::string_view conversationId) {
    return "42" + nlohmann::json::array({"korvel:subscribe", conversationId}).dump();
}

}  // namespace korvel::load
