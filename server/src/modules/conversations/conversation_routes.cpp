/*
 * Answers the HTTP requests about conversations: the list, direct conversations and groups,
 * channel management, membership, and a member's own read position and flags. Access rules sit on
 * the routes, the body types' read functions trim and check what was sent, and the handlers turn
 * the result into calls on the shared ConversationServices. Changes are written first and live
 * events go out afterwards, so a client that reloads on an event can find the new state. Handlers
 * capture the services by reference, so the services must outlive the routes.
 */
#include "modules/conversations/conversation_routes.h"

#include <algorithm>
#include <set>

#include "http/pool_handlers.h"
#include "modules/conversations/conversation_texts.h"
#include "modules/conversations/guards.h"
#include "modules/conversations/route_support.h"
#include "util/text.h"

namespace korvel::conversations {
namespace {

using http::RequestContext;
using http::Response;

// Caps the ids read from one request; by itself it does not limit how large a conversation grows
// over several requests.
constexpr std::size_t kMaxMembersPerRequest = 500;
// Compared with std::string::size after trimming, so it counts bytes, not letters: 80 plain ASCII
// letters fit, while 41 letters like "ã" take 82 bytes in UTF-8 and do not.
constexpr std::size_t kMaxNameBytes = 80;
constexpr std::size_t kMaxTopicBytes = 500;

// Names the other person of a direct conversation. The route dereferences user_id without testing
// it, so a missing id has to be reported here through fail.
struct DmBody {
    std::optional<std::int64_t> user_id;

    static DmBody read(http::BodyReader& body, const Json& json) {
        DmBody dm{read_optional_id(body, json, "userId")};
        if (!dm.user_id) body.fail(std::string(texts::kUserNotFound));
        return dm;
    }
};

// A missing or blank name is accepted and stays empty; create_group puts a default in its place.
struct GroupBody {
    std::string name;
    std::vector<std::int64_t> member_ids;

    static GroupBody read(http::BodyReader& body, const Json& json) {
        GroupBody group{std::string(text::trim(body.optional_text("name").value_or(""))),
                        read_id_list(body, json, "memberIds", kMaxMembersPerRequest)};
        if (group.name.size() > kMaxNameBytes) body.fail(std::string(texts::kNameRequired));
        return group;
    }
};

// A missing name or topic reads as empty, while is_private stays unset unless the request carries
// it. update_channel relies on that difference.
struct ChannelUpdateBody {
    std::string name;
    std::string topic;
    std::optional<bool> is_private;

    static ChannelUpdateBody read(http::BodyReader& body, const Json& json) {
        ChannelUpdateBody update{std::string(text::trim(body.optional_text("name").value_or(""))),
                                 std::string(text::trim(body.optional_text("topic").value_or(""))),
                                 std::nullopt};
        // Separates an absent or null flag, which keeps the channel's present setting, from an
        // explicit false, which makes it public. The key is subscripted only after contains has
        // found it, so keep the tests in this order.
        if (json.is_object() && json.contains("private") && !json["private"].is_null())
            update.is_private = read_flag(body, json, "private");
        if (update.name.size() > kMaxNameBytes || update.topic.size() > kMaxTopicBytes)
            body.fail(std::string(texts::kMessageTooLong));
        return update;
    }
};

struct MembersBody {
    std::vector<std::int64_t> member_ids;

    static MembersBody read(http::BodyReader& body, const Json& json) {
        return {read_id_list(body, json, "memberIds", kMaxMembersPerRequest)};
    }
};

// A named array because it is a template argument of FlagBody, where a string literal is not
// allowed.
constexpr char kMuted[] = "muted";

Response list_channels(ConversationServices& services, std::int64_t user_id) {
    auto list = Json::array();
    for (const auto& channel : services.conversations.list_for(user_id))
        list.push_back(channel_json(channel));
    return http::json_response(200, list);
}

// Returns the existing direct conversation of the two people or creates it, with the same answer
// either way. Passing one's own id opens the personal notes.
Response create_dm(ConversationServices& services, std::int64_t user_id, std::int64_t other_id) {
    if (services.members.existing_users({other_id}).empty())
        return http::error_response(404, texts::kUserNotFound);
    // Serialised with the lookup, so two windows asking at once get the same conversation.
    auto [id, created] = services.database.write([&](storage::Connection&) {
        // The flag in the pair tells the code after the write whether anything is new. Both
        // returns must have the same pair type, because the lambda's return type is deduced from
        // them.
        if (auto existing = services.conversations.find_direct(user_id, other_id))
            return std::pair{*existing, false};
        return std::pair{
            services.store.create_conversation(
                {.type = ConversationType::Dm, .created_by = user_id, .member_ids = {user_id, other_id}}),
            true};
    });
    // A conversation that was found causes no events, since nobody's list changed.
    if (created) {
        // For personal notes both ids are equal, and the person is named once: 7 with 7 gives {7},
        // 7 with 9 gives {7, 9}.
        const std::vector<std::int64_t> people =
            user_id == other_id ? std::vector{user_id} : std::vector{user_id, other_id};
        services.events.join(people, id);
        services.events.lists_changed(people);
    }
    return http::json_response(200, {{"id", id_text(id)}});
}

// Creates a group from people who must all exist; one unknown id refuses the whole request before
// anything is stored.
Response create_group(ConversationServices& services, std::int64_t user_id, const GroupBody& body) {
    auto people = services.members.existing_users(body.member_ids);
    // The set drops repeated ids before counting. A request for {4, 4, 9} counts two, so it passes
    // when 4 and 9 are both found and fails when just one of them is.
    if (people.size() != std::set<std::int64_t>(body.member_ids.begin(), body.member_ids.end()).size())
        return http::error_response(400, texts::kUserNotFound);
    const auto id = services.store.create_conversation({.type = ConversationType::Group,
                                                        .name = body.name.empty() ? "Grupo" : body.name,
                                                        .created_by = user_id,
                                                        .member_ids = people});
    // Read back instead of reusing people: the store also makes the creator a member, and the
    // request need not have listed them.
    auto members = services.members.member_ids(id);
    services.events.join(members, id);
    services.events.lists_changed(members);
    return http::json_response(200, {{"id", id_text(id)}});
}

// Applies the parsed fields over the current record in info. An empty name keeps the old one and
// an unset privacy flag keeps the present setting, but the topic is written as received, so
// leaving it out clears it.
Response update_channel(ConversationServices& services, const ConversationInfo& info,
                        const ChannelUpdateBody& body) {
    services.conversations.update(info.id, body.name.empty() ? info.name : body.name, body.topic,
                                  body.is_private.value_or(info.is_private));
    services.events.lists_changed(services.members.member_ids(info.id));
    return ok_response();
}

Response delete_channel(ConversationServices& services, std::int64_t conversation_id) {
    // Must come before the removal: afterwards the conversation has no members to look up, and
    // nobody would be told that it is gone.
    const auto members = services.members.member_ids(conversation_id);
    services.conversations.remove(conversation_id);
    services.events.close_room(conversation_id);
    services.events.lists_changed(members);
    return ok_response();
}

// Adds people as plain members. Only the ids that add returns join the live room, while the list
// change goes to the whole membership; when add returns none, no event is sent.
Response add_members(ConversationServices& services, std::int64_t conversation_id, const MembersBody& body) {
    const auto added = services.members.add(conversation_id, body.member_ids, MemberRole::member);
    if (!added.empty()) {
        services.events.join(added, conversation_id);
        services.events.lists_changed(services.members.member_ids(conversation_id));
    }
    return ok_response();
}

// Serves both leaving and being taken out. When remove reports that nothing changed, the answer is
// still a success, without events.
Response remove_member(ConversationServices& services, std::int64_t user_id, std::int64_t conversation_id,
                       std::int64_t removed_id) {
    // Person 7 removing 7 is recorded as having left; 7 removing 9 is recorded as 9 being taken
    // out.
    const auto departure = removed_id == user_id ? Departure::left : Departure::taken_out;
    if (services.members.remove(conversation_id, removed_id, departure)) {
        services.events.leave({removed_id}, conversation_id);
        auto concerned = services.members.member_ids(conversation_id);
        // The membership was read after the removal and no longer holds this person, whose own
        // list has to refresh too.
        concerned.push_back(removed_id);
        services.events.lists_changed(concerned);
    }
    return ok_response();
}

// Listing needs membership, while adding and removing have guards of their own. The names given to
// a guard and to context.id must match the placeholders in the path.
void add_member_routes(http::Router& router, ConversationServices& services) {
    router.add({"GET", "/api/korvel/channels/{id:int}/members",
                http::Access::signed_in().guarded(conversation_member(services, "id")),
                http::on_pool([&services](RequestContext& context) {
                    auto list = Json::array();
                    for (const auto& member : services.members.members(context.id("id")))
                        list.push_back(member_json(member));
                    return http::json_response(200, list);
                })});
    router.add(
        {"POST", "/api/korvel/channels/{id:int}/members",
         http::Access::signed_in().guarded(member_adder(services, "id")),
         http::on_pool_with<MembersBody>([&services](RequestContext& context, const MembersBody& body) {
             return add_members(services, context.id("id"), body);
         })});
    // The guard receives both names because the decision depends on who is being removed as well
    // as on the conversation.
    router.add({"POST", "/api/korvel/channels/{id:int}/members/{userId:int}/remove",
                http::Access::signed_in().guarded(member_remover(services, "id", "userId")),
                http::on_pool([&services](RequestContext& context) {
                    return remove_member(services, context.user->id, context.id("id"), context.id("userId"));
                })});
}

// These routes change or show the state of members inside a conversation, so membership is the
// guard on each of them. The changes apply to context.user, not to an id taken from the request.
void add_read_routes(http::Router& router, ConversationServices& services) {
    router.add({"POST", "/api/korvel/channels/{id:int}/read",
                http::Access::signed_in().guarded(conversation_member(services, "id")),
                http::on_pool([&services](RequestContext& context) {
                    const auto id = context.id("id");
                    const auto user_id = context.user->id;
                    const auto read_at = services.members.mark_read(id, user_id);
                    // Sends the time that mark_read returned, so the room sees the same value the
                    // repository reported. Marking as unread, muting and pinning send no event
                    // from here.
                    services.events.to_room(id, "korvel:read", read_json(id, {user_id, read_at}));
                    return ok_response();
                })});
    router.add({"POST", "/api/korvel/channels/{id:int}/unread",
                http::Access::signed_in().guarded(conversation_member(services, "id")),
                http::on_pool([&services](RequestContext& context) {
                    services.members.mark_unread(context.id("id"), context.user->id);
                    return ok_response();
                })});
    // Returns the read positions of the conversation as user id and time pairs, in the order the
    // repository gives them.
    router.add({"GET", "/api/korvel/channels/{id:int}/reads",
                http::Access::signed_in().guarded(conversation_member(services, "id")),
                http::on_pool([&services](RequestContext& context) {
                    auto list = Json::array();
                    for (const auto& read : services.members.reads(context.id("id")))
                        list.push_back({{"userId", id_text(read.user_id)}, {"readAt", read.read_at}});
                    return http::json_response(200, list);
                })});
    router.add({"POST", "/api/korvel/channels/{id:int}/mute",
                http::Access::signed_in().guarded(conversation_member(services, "id")),
                http::on_pool_with<FlagBody<kMuted>>(
                    [&services](RequestContext& context, const FlagBody<kMuted>& body) {
                        services.members.set_muted(context.id("id"), context.user->id, body.value);
                        return ok_response();
                    })});
    router.add({"POST", "/api/korvel/channels/{id:int}/pin",
                http::Access::signed_in().guarded(conversation_member(services, "id")),
                http::on_pool_with<FlagBody<kPinned>>(
                    [&services](RequestContext& context, const FlagBody<kPinned>& body) {
                        services.members.set_pinned(context.id("id"), context.user->id, body.value);
                        return ok_response();
                    })});
}

}  // namespace

// Registers the routes of this module. Those without a conversation id in the path need just a
// signed-in user; the others add a guard that checks the person against that conversation.
void add_conversation_routes(http::Router& router, ConversationServices& services) {
    router.add({"GET", "/api/korvel/channels", http::Access::signed_in(),
                http::on_pool([&services](RequestContext& context) {
                    return list_channels(services, context.user->id);
                })});
    router.add({"POST", "/api/korvel/channels/dm", http::Access::signed_in(),
                http::on_pool_with<DmBody>([&services](RequestContext& context, const DmBody& body) {
                    // The dereference depends on DmBody::read having failed the body when the id
                    // was missing.
                    return create_dm(services, context.user->id, *body.user_id);
                })});
    router.add({"POST", "/api/korvel/channels/group", http::Access::signed_in(),
                http::on_pool_with<GroupBody>([&services](RequestContext& context, const GroupBody& body) {
                    return create_group(services, context.user->id, body);
                })});
    router.add({"POST", "/api/korvel/channels/{id:int}/update",
                http::Access::signed_in().guarded(conversation_manager(services, "id")),
                http::on_pool_with<ChannelUpdateBody>(
                    [&services](RequestContext& context, const ChannelUpdateBody& body) {
                        // The record comes from the conversation_manager guard, which sparees a
                        // second lookup; changing the guard here means finding another source for
                        // it.
                        return update_channel(services, context.guarded<ConversationInfo>(), body);
                    })});
    router.add({"POST", "/api/korvel/channels/{id:int}/delete",
                http::Access::signed_in().guarded(conversation_manager(services, "id")),
                http::on_pool([&services](RequestContext& context) {
                    return delete_channel(services, context.id("id"));
                })});
    add_member_routes(router, services);
    add_read_routes(router, services);
}

}  // namespace korvel::conversations
