#include "packets.h"

#include <nlohmann/json.hpp>

namespace korvel::load {

namespace {

constexpr std::string_view kTypingEvent = R"(42["korvel:typing",)";
constexpr std::string_view kPresenceEvent = R"(42["korvel:presence",)";
constexpr std::string_view kChannelIdKey = R"("channelId")";
constexpr std::string_view kUserIdKey = R"("userId")";
constexpr std::string_view kStatusKey = R"("status")";
constexpr std::string_view kStatusTextKey = R"("statusText")";

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view skipSpace(std::string_view text) {
    while (!text.empty() && isJsonSpace(text.front())) text.remove_prefix(1);
    return text;
}

// A JSON string's contents up to its closing quote (escapes kept), from just after the opening one; empty
// when it is not closed.
std::string_view stringContents(std::string_view rest) {
    for (std::size_t at = 0; at < rest.size(); ++at) {
        if (rest[at] == '\\') {
            ++at;
        } else if (rest[at] == '"') {
            return rest.substr(0, at);
        }
    }
    return {};
}

// The value of `key` (quoted, as it stands in JSON) in the event's payload, as text: a string's contents or a
// scalar's characters. Only a key followed by a colon counts, so a string value that reads like the key is
// passed over.
std::string_view fieldOf(std::string_view payload, std::string_view key) {
    for (auto at = payload.find(key); at != std::string_view::npos; at = payload.find(key, at + 1)) {
        auto rest = skipSpace(payload.substr(at + key.size()));
        if (rest.empty() || rest.front() != ':') continue;
        rest = skipSpace(rest.substr(1));
        if (rest.empty()) return {};
        if (rest.front() == '"') return stringContents(rest.substr(1));
        const auto end = rest.find_first_of(",} \t\r\n]");
        return end == std::string_view::npos ? std::string_view{} : rest.substr(0, end);
    }
    return {};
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
            return {.kind = PacketKind::open};
        case '1':
            return {.kind = PacketKind::closed};
        case '2':
            return {.kind = PacketKind::ping};
        case '4':
            break;
        default:
            return {};
    }
    if (frame.starts_with(kTypingEvent)) {
        return {.kind = PacketKind::typing,
                .channelId = fieldOf(frame.substr(kTypingEvent.size()), kChannelIdKey)};
    }
    if (frame.starts_with(kPresenceEvent)) {
        const auto payload = frame.substr(kPresenceEvent.size());
        return {.kind = PacketKind::presence,
                .userId = fieldOf(payload, kUserIdKey),
                .status = fieldOf(payload, kStatusKey),
                .statusText = fieldOf(payload, kStatusTextKey)};
    }
    if (isMainNamespace(frame, '0')) return {.kind = PacketKind::connected};
    if (isMainNamespace(frame, '1')) return {.kind = PacketKind::closed};
    if (isMainNamespace(frame, '4')) return {.kind = PacketKind::connectError};
    return {};
}

std::string connectPacket(std::string_view token) { return "40" + nlohmann::json{{"token", token}}.dump(); }

std::string subscribePacket(std::string_view conversationId) {
    return "42" + nlohmann::json::array({"korvel:subscribe", conversationId}).dump();
}

}  // namespace korvel::load
