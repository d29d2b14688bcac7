/*
 * Serves the two signed-in POST routes that issue a meeting room for a key and open the chat of an
 * issued room. Request bodies are parsed and checked first, then the handlers run on the blocking
 * pool because they query storage. A call's key is checked against membership of its conversation,
 * while the chat of any other room is open only to the person recorded as its creator. The room
 * store does the creating, so repeated requests for one key lead to the same room and chat.
 */
#include "modules/meetings/meet_room_routes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>

#include "http/json_body.h"
#include "http/pool_handlers.h"
#include "modules/meetings/meet_texts.h"
#include "modules/meetings/room_codes.h"

namespace korvel::meetings {
namespace {

constexpr std::size_t kMaxKeyLength = 200;
constexpr std::size_t kMaxTitleLength = 500;
// Agenda events and activity meetings: any signed-in person may ask for their room, but only the one who
// opened it first gets in (the signaling's rule), since the service keeps no attendee lists yet.
constexpr std::array<std::string_view, 2> kOpenPrefixes = {"agenda-", "meeting-"};

bool is_key_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

// The strict size comparison refuses a bare prefix: "agenda-" fails, "agenda-7" passes.
bool has_id_after(std::string_view key, std::string_view prefix) {
    return key.size() > prefix.size() && key.starts_with(prefix);
}

// The prefix decides which admission rule applies later, so a key without a known prefix is
// refused here, before a room can be stored for it. The length limit counts bytes, which equal
// characters because only ASCII passes.
bool is_valid_key(std::string_view key) {
    if (key.size() > kMaxKeyLength || !std::all_of(key.begin(), key.end(), is_key_character)) return false;
    return has_id_after(key, kCallPrefix) ||
           std::any_of(kOpenPrefixes.begin(), kOpenPrefixes.end(),
                       [key](auto prefix) { return has_id_after(key, prefix); });
}

struct RoomRequest {
    std::string key;
    std::string title;

    static RoomRequest read(http::BodyReader& body, const nlohmann::json&) {
        RoomRequest request{body.text("key", texts::kInvalidRoomKey),
                            body.optional_text("title").value_or("")};
        // The format is judged only if reading the body raised no problem, so an earlier problem
        // is not followed by a second one. An overlong title is shortened rather than refused.
        if (!body.problem() && !is_valid_key(request.key)) body.fail(std::string(texts::kInvalidRoomKey));
        if (request.title.size() > kMaxTitleLength) request.title.resize(kMaxTitleLength);
        return request;
    }
};

struct ChannelRequest {
    std::string codigo;
    std::string title;

    static ChannelRequest read(http::BodyReader& body, const nlohmann::json&) {
        ChannelRequest request{body.text("codigo", texts::kUnknownRoom),
                               body.optional_text("title").value_or("")};
        // Codes of the wrong shape get the same text as codes that are not in the store, and cost
        // no database lookup.
        if (!body.problem() && !looks_like_room_code(request.codigo))
            body.fail(std::string(texts::kUnknownRoom));
        return request;
    }
};

// A chat's name: the meeting's title cut to a conversation name's length, on a character boundary.
std::string chat_name(std::string_view title) {
    constexpr std::size_t kMaxNameBytes = 80;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back until it stands
    // before a first byte. If a two-byte character fills bytes 79 and 80, the cut starts at 80,
    // sees a continuation byte and settles at 79, dropping the whole character. A title of 80
    // bytes or less is kept whole.
    std::size_t end = std::min(title.size(), kMaxNameBytes);
    while (end > 0 && end < title.size() && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) --end;
    const auto name = title.substr(0, end);
    return name.empty() ? std::string(texts::kDefaultChatName) : std::string(name);
}

// Finds the chat conversation for a room code, applying the room's admission rule before anything
// is created or joined.
http::Response meet_channel(const http::RequestContext& context, const ChannelRequest& request,
                            MeetRoomStore& rooms, const MeetRoomRouteOptions& options) {
    const auto user_id = context.user->id;
    const auto room = rooms.find(request.codigo);
    if (!room) return http::error_response(404, texts::kUnknownRoom);
    const std::string_view key = room->key;
    // The rest of a call's key is its conversation id, so no chat is made: the id itself is the
    // answer once membership is confirmed.
    if (key.starts_with(kCallPrefix)) {
        const auto conversation = key.substr(kCallPrefix.size());
        if (!options.is_member(conversation, user_id))
            return http::error_response(403, texts::kNotConversationMember);
        return http::json_response(200, {{"id", std::string(conversation)}});
    }
    // The same rule as entering the room: the service keeps no attendee lists yet.
    if (room->created_by != user_id) return http::error_response(403, texts::kNotInvited);
    // Only the creator gets this far; a room with no recorded creator matches nobody, because an
    // empty optional differs from every user id.
    const auto chat = rooms.chat_for(key, chat_name(request.title), user_id, options.conversations);
    // Someone who was already a member skips this, so repeated requests neither rejoin sockets nor
    // send the event again.
    if (chat.joined_now) {
        options.channel.sockets_join(channel::user_room(user_id),
                                     channel::conversation_room(chat.conversation_id));
        options.events.to_users({user_id}, "korvel:channels", nullptr);
    }
    return http::json_response(200, {{"id", std::to_string(chat.conversation_id)}});
}

http::Response meet_room(const http::RequestContext& context, const RoomRequest& request,
                         MeetRoomStore& rooms, const MeetRoomRouteOptions& options) {
    const auto user_id = context.user->id;
    // Only call keys are checked here. Other keys get a code for any signed-in person, and the
    // creator rule is applied when that code is used.
    if (request.key.starts_with(kCallPrefix) &&
        !options.is_member(std::string_view(request.key).substr(kCallPrefix.size()), user_id))
        return http::error_response(403, texts::kNotConversationMember);
    // The title counts only when this request creates the room, since an existing row is left
    // untouched.
    const auto code = rooms.room_for_key(request.key, request.title, user_id);
    return http::json_response(
        200, {{"codigo", code}, {"base", options.address.for_request(context.request.local)}});
}

}  // namespace

// The returned function keeps a reference to the store, which therefore has to outlive each copy
// of it.
ConversationMembership members_of(conversations::ConversationStore& store) {
    return [&store](std::string_view conversation_id, std::int64_t user_id) {
        std::int64_t id = 0;
        const auto* end = conversation_id.data() + conversation_id.size();
        auto [stop, error] = std::from_chars(conversation_id.data(), end, id);
        // The whole text must be a number: "12x" stops at the x and is refused, an empty id gives
        // a parse error, and so does a value too large for 64 bits.
        if (error != std::errc() || stop != end) return false;
        return store.are_members(id, {user_id});
    };
}

void add_meet_room_routes(http::Router& router, MeetRoomStore& rooms, MeetRoomRouteOptions options) {
    // Both handlers share one copy of the options, as they run long after this call returns. That
    // copy still contains references, so the address, the stores, the events and the channel must
    // outlive the routes.
    auto shared = std::make_shared<const MeetRoomRouteOptions>(std::move(options));
    router.add({"POST", "/api/korvel/meet/room", http::Access::signed_in(),
                http::on_pool_with<RoomRequest>(
                    [&rooms, shared](http::RequestContext& context, const RoomRequest& request) {
                        return meet_room(context, request, rooms, *shared);
                    })});
    router.add({"POST", "/api/korvel/meet/channel", http::Access::signed_in(),
                http::on_pool_with<ChannelRequest>(
                    [&rooms, shared](http::RequestContext& context, const ChannelRequest& request) {
                        return meet_channel(context, request, rooms, *shared);
                    })});
}

}  // namespace korvel::meetings
