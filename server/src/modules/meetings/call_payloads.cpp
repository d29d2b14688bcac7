/*
 * Turns the JSON arguments of call events into typed payloads, or into nothing when a field is
 * missing or malformed. Each parse takes the first object of the arguments, reads its fields
 * through the small helpers and builds the result only once they have all passed, so a handler
 * never sees a half-filled call.
 */
#include "modules/meetings/call_payloads.h"

#include <algorithm>

namespace korvel::meetings {
namespace {

using channel::first_object;
using channel::Json;
using channel::parse_id;

// The limit is in bytes, not characters, and an empty string is refused like a missing one.
std::optional<std::string> bounded_text(const Json& object, const char* key, std::size_t max_length) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    const auto& text = it->get_ref<const std::string&>();
    if (text.empty() || text.size() > max_length) return std::nullopt;
    return text;
}

std::optional<std::int64_t> id_member(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    return parse_id(*it);
}

// One bad id refuses the whole list. The size limit applies before repeats are dropped, so 65
// copies of one id are refused, while 7, 9, 7 becomes 7, 9.
std::optional<std::vector<std::int64_t>> id_list_member(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_array() || it->empty() || it->size() > kMaxCallees) return std::nullopt;
    std::vector<std::int64_t> ids;
    for (const auto& value : *it) {
        auto id = parse_id(value);
        if (!id) return std::nullopt;
        if (std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
    }
    return ids;
}

}  // namespace

std::optional<CallRing> CallRing::parse(const Json& args) {
    const auto* payload = first_object(args);
    if (!payload) return std::nullopt;
    auto channel = id_member(*payload, "channelId");
    auto callees = id_list_member(*payload, "toUserIds");
    // Five is the length of both accepted values, "audio" and "video".
    auto type = bounded_text(*payload, "type", 5);
    auto codigo = bounded_text(*payload, "codigo", kMaxRoomCodeLength);
    auto base = bounded_text(*payload, "base", kMaxServerAddressLength);
    if (!channel || !callees || !type || !codigo || !base) return std::nullopt;
    if (*type != "audio" && *type != "video") return std::nullopt;
    return CallRing{.channel_id = *channel,
                    .to_user_ids = std::move(*callees),
                    .type = std::move(*type),
                    .codigo = std::move(*codigo),
                    .base = std::move(*base)};
}

std::optional<CallCancel> CallCancel::parse(const Json& args) {
    const auto* payload = first_object(args);
    if (!payload) return std::nullopt;
    auto channel = id_member(*payload, "channelId");
    auto callees = id_list_member(*payload, "toUserIds");
    if (!channel || !callees) return std::nullopt;
    return CallCancel{.channel_id = *channel, .to_user_ids = std::move(*callees)};
}

// Accepting and declining share this shape; which one was meant is known only from the event name.
std::optional<CallAnswer> CallAnswer::parse(const Json& args) {
    const auto* payload = first_object(args);
    if (!payload) return std::nullopt;
    auto channel = id_member(*payload, "channelId");
    auto caller = id_member(*payload, "toUserId");
    if (!channel || !caller) return std::nullopt;
    return CallAnswer{.channel_id = *channel, .to_user_id = *caller};
}

}  // namespace korvel::meetings
