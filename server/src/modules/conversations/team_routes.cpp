/*
 * Serves the HTTP routes for teams and their channels, from listing and creating to joining,
 * leaving and deleting. A request passes its route's access rule, has its body read into a checked
 * struct where there is one, and reaches a handler that works through the repositories in
 * ConversationServices. Handlers that change something then use services.events to move people in
 * or out of channel rooms and to tell those concerned that their lists changed. Joining has no
 * membership guard on its routes, so join_team and join_channel make those checks themselves.
 */
#include "modules/conversations/team_routes.h"

#include <algorithm>

#include "http/pool_handlers.h"
#include "modules/conversations/conversation_texts.h"
#include "modules/conversations/guards.h"
#include "modules/conversations/route_support.h"
#include "util/text.h"

namespace korvel::conversations {
namespace {

using http::RequestContext;
using http::Response;

constexpr std::size_t kMaxMembersPerRequest = 500;
// Limits count bytes, not characters: 41 letters of two bytes each make 82 and are over this one.
constexpr std::size_t kMaxNameBytes = 80;
constexpr std::size_t kMaxDescriptionBytes = 1000;
constexpr std::size_t kMaxGlyphBytes = 32;
// Used when the request leaves the color out; it has to pass is_color, which read_fields applies
// to it as well.
constexpr std::string_view kDefaultColor = "#4f46e5";
// Name of the public channel that create_team opens in each new team.
constexpr std::string_view kInitialChannel = "geral";

// Accepts exactly '#' and six hex digits in either case: "#4F46e5" passes, "#fff" fails on its
// length of 4. The length is tested first, so color[0] exists when it is read.
bool is_color(std::string_view color) {
    if (color.size() != 7 || color[0] != '#') return false;
    for (const char c : color.substr(1)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// The first character of UTF-8 text, however many bytes it takes.
std::string first_character(const std::string& text) {
    if (text.empty()) return {};
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte tells the length in UTF-8: "é" starts with 0xC3 and takes 2 bytes, "€" starts
    // with 0xE2 and takes 3. The result is one code point, so an emoji built from several is cut
    // to its first.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return utf8_prefix(text, length);
}

TeamFields read_fields(http::BodyReader& body) {
    // Trimming comes before the checks, so a name of spaces counts as missing. The color is not
    // trimmed, and a space around it fails is_color.
    TeamFields fields{std::string(text::trim(body.text("name", texts::kNameRequired))),
                      std::string(text::trim(body.optional_text("description").value_or(""))),
                      body.optional_text("color").value_or(std::string(kDefaultColor)),
                      std::string(text::trim(body.optional_text("glyph").value_or("")))};
    if (fields.name.empty() || fields.name.size() > kMaxNameBytes)
        body.fail(std::string(texts::kNameRequired));
    if (fields.description.size() > kMaxDescriptionBytes || fields.glyph.size() > kMaxGlyphBytes)
        body.fail(std::string(texts::kMessageTooLong));
    if (!is_color(fields.color)) body.fail(std::string(texts::kInvalidColor));
    // Runs after the length checks, which the derived glyph cannot break: it has at most 4 bytes
    // against a limit of 32.
    if (fields.glyph.empty()) fields.glyph = first_character(fields.name);
    return fields;
}

// An absent flag or one of another type counts as false without an error, so the string "true" or
// the number 1 leaves the team or channel public.
bool read_optional_flag(const Json& json, std::string_view name) {
    if (!json.is_object()) return false;
    auto found = json.find(name);
    return found != json.end() && found->is_boolean() && found->get<bool>();
}

struct NewTeamBody {
    TeamFields fields;
    bool is_private = false;
    std::vector<std::int64_t> member_ids;

    // The braces evaluate from left to right, so the team's fields are read before the flag and
    // the id list.
    static NewTeamBody read(http::BodyReader& body, const Json& json) {
        return {read_fields(body), read_optional_flag(json, "private"),
                read_id_list(body, json, "memberIds", kMaxMembersPerRequest)};
    }
};

// An update replaces all the fields, as read_fields fills in what is left out: a request with just
// a name clears the description, sets the default color and takes the glyph from the name.
struct TeamUpdateBody {
    TeamFields fields;

    static TeamUpdateBody read(http::BodyReader& body, const Json&) { return {read_fields(body)}; }
};

struct NewChannelBody {
    std::string name;
    std::string topic;
    bool is_private = false;
    std::vector<std::int64_t> member_ids;

    static NewChannelBody read(http::BodyReader& body, const Json& json) {
        NewChannelBody channel{std::string(text::trim(body.text("name", texts::kNameRequired))),
                               std::string(text::trim(body.optional_text("topic").value_or(""))),
                               read_optional_flag(json, "private"),
                               read_id_list(body, json, "memberIds", kMaxMembersPerRequest)};
        // The topic shares the limit of a team's description.
        if (channel.name.size() > kMaxNameBytes || channel.topic.size() > kMaxDescriptionBytes)
            body.fail(std::string(texts::kMessageTooLong));
        return channel;
    }
};

// Everyone who may see a change to the team: its members.
void tell_team(ConversationServices& services, std::int64_t team_id) {
    // The members are read at the time of the call, so somebody already removed is not reached and
    // has to be told separately.
    services.events.lists_changed(services.teams.member_ids(team_id));
}

std::int64_t create_channel(ConversationServices& services, std::int64_t team_id, std::int64_t creator_id,
                            const std::string& name, const std::string& topic, bool is_private,
                            const std::vector<std::int64_t>& invited) {
    // A public channel is for the whole team; a private one for those invited (who must be in the team).
    std::vector<std::int64_t> members;
    const auto team_members = services.teams.member_ids(team_id);
    if (is_private) {
        // Ids outside the team are dropped without an error. In a team of {1, 2, 3}, person 1
        // inviting {2, 9} leaves members at {2}, and the store then adds 1 as the owner.
        for (const auto id : invited)
            if (std::find(team_members.begin(), team_members.end(), id) != team_members.end())
                members.push_back(id);
    } else {
        // The invited list plays no part here. This is the team as it stands now; people who come
        // later get in through join_team or join_channel.
        members = team_members;
    }
    const auto id = services.store.create_conversation({.type = ConversationType::Channel,
                                                        .name = name,
                                                        .topic = topic,
                                                        .is_private = is_private,
                                                        .created_by = creator_id,
                                                        .member_ids = members,
                                                        .team_id = team_id});
    // The members are read back from the database because the local list may lack the creator,
    // whom the store adds.
    services.events.join(services.members.member_ids(id), id);
    return id;
}

Response create_team(ConversationServices& services, std::int64_t user_id, const NewTeamBody& body) {
    // One write call covers the team, its people and its first channel. The order inside matters:
    // the channel copies the team's member list when it is created, so people added after it would
    // not be in it.
    auto [team_id, channel_id] = services.database.write([&](storage::Connection&) {
        const auto team = services.teams.create(body.fields, body.is_private, user_id);
        services.teams.add_members(team, body.member_ids, MemberRole::member);
        return std::pair{
            team, create_channel(services, team, user_id, std::string(kInitialChannel), "", false, {})};
    });
    tell_team(services, team_id);
    return http::json_response(200, {{"id", id_text(team_id)}, {"channelId", id_text(channel_id)}});
}

Response join_team(ConversationServices& services, std::int64_t user_id, std::int64_t team_id) {
    // Has to come before the privacy check, because is_private answers false for a team that does
    // not exist.
    if (!services.teams.exists(team_id)) return http::error_response(404, texts::kTeamNotFound);
    // Someone already in a private team passes and gets the same answer as on a first join.
    if (services.teams.is_private(team_id) && !services.teams.role_of(team_id, user_id))
        return http::error_response(403, texts::kPrivateTeam);
    // Joining again adds nothing, and a newcomer is not put back where they were taken out of: a member
    // taken out of a channel stays out of it.
    std::vector<std::int64_t> joined;
    const auto open = services.database.write([&](storage::Connection&) {
        // True only if this call added the person, which keeps a repeated request from adding them
        // to channels again.
        const bool newcomer = !services.teams.add_members(team_id, {user_id}, MemberRole::member).empty();
        std::vector<std::int64_t> in;
        for (const auto channel : services.teams.public_channels(team_id)) {
            // The add runs last, once the first two tests hold. With public channels 10, 11 and 12
            // and a newcomer taken out of 11, both lists end as {10, 12}; a member who is just in
            // 12 and joins again gets an empty joined list and 12 as the channel.
            if (newcomer && !services.members.was_taken_out(channel, user_id) &&
                !services.members.add(channel, {user_id}, MemberRole::member).empty())
                joined.push_back(channel);
            // Asked apart from the add, so that channels the person was in before are counted too.
            if (services.members.role_of(channel, user_id)) in.push_back(channel);
        }
        return in;
    });
    // Sent after the write call has returned, and just for channels this request added.
    for (const auto channel : joined) services.events.join({user_id}, channel);
    tell_team(services, team_id);
    Json answer = {{"id", id_text(team_id)}};
    // Left out when the person is in none of the public channels, so a client must cope without
    // it.
    if (!open.empty()) answer["channelId"] = id_text(open.front());
    return http::json_response(200, answer);
}

// A public channel of one's own team, unless its managers took one out of it.
Response join_channel(ConversationServices& services, std::int64_t user_id, std::int64_t channel_id) {
    const auto info = services.conversations.find(channel_id);
    if (!info) return http::error_response(404, texts::kConversationNotFound);
    // Turns away direct messages and groups, and makes sure that team_id has a value before it is
    // dereferenced below.
    if (info->type != ConversationType::Channel || !info->team_id)
        return http::error_response(403, texts::kNotJoinable);
    const Json answer = {{"id", id_text(channel_id)}};
    // Comes before the team and privacy checks, so a member of a private channel gets a plain
    // success.
    if (services.members.role_of(channel_id, user_id)) return http::json_response(200, answer);
    // Tested before privacy, so an outsider gets the same refusal for a public and a private
    // channel.
    if (!services.teams.role_of(*info->team_id, user_id))
        return http::error_response(403, texts::kNotATeamMember);
    if (info->is_private) return http::error_response(403, texts::kPrivateChannel);
    // Three outcomes: empty if the person was taken out, false if they were already in, true if
    // this call added them. False can happen when another request adds them after the role check
    // above; it still answers 200 but sends no events.
    const auto added = services.database.write([&](storage::Connection&) -> std::optional<bool> {
        if (services.members.was_taken_out(channel_id, user_id)) return std::nullopt;
        return !services.members.add(channel_id, {user_id}, MemberRole::member).empty();
    });
    if (!added) return http::error_response(403, texts::kTakenOut);
    if (*added) {
        services.events.join({user_id}, channel_id);
        // Read after the add, so the newcomer is among those told.
        services.events.lists_changed(services.members.member_ids(channel_id));
    }
    return http::json_response(200, answer);
}

// Anyone may leave, but the owner, who deletes the team instead (who may take whom out is the route's guard).
Response remove_team_member(ConversationServices& services, std::int64_t team_id, std::int64_t removed_id) {
    const auto role = services.teams.role_of(team_id, removed_id);
    // Removing someone who is not in the team succeeds, so a repeated request gets the same
    // answer.
    if (!role) return ok_response();
    // Checked before anything is deleted, and for both routes that lead here, leaving and being
    // removed.
    if (*role == MemberRole::owner) return http::error_response(400, texts::kOwnerStays);
    for (const auto channel : services.teams.remove_member(team_id, removed_id))
        services.events.leave({removed_id}, channel);
    auto concerned = services.teams.member_ids(team_id);
    // The list was read after the removal and no longer holds this person, whose own team list has
    // changed too.
    concerned.push_back(removed_id);
    services.events.lists_changed(concerned);
    return ok_response();
}

void add_team_changes(http::Router& router, ConversationServices& services) {
    // The owner guard sits on the route, so the handler updates without asking for the role again.
    router.add(
        {"POST", "/api/korvel/teams/{id:int}", http::Access::signed_in().guarded(team_owner(services, "id")),
         http::on_pool_with<TeamUpdateBody>([&services](RequestContext& context, const TeamUpdateBody& body) {
             const auto id = context.id("id");
             services.teams.update(id, body.fields);
             tell_team(services, id);
             return ok_response();
         })});
    router.add({"POST", "/api/korvel/teams/{id:int}/delete",
                http::Access::signed_in().guarded(team_owner(services, "id")),
                http::on_pool([&services](RequestContext& context) {
                    const auto id = context.id("id");
                    // Read before the removal, while the team still exists to be asked about.
                    const auto members = services.teams.member_ids(id);
                    // The loop evaluates remove once, before its first pass, so the whole team is
                    // deleted by the time the first room is closed.
                    for (const auto channel : services.teams.remove(id)) services.events.close_room(channel);
                    services.events.lists_changed(members);
                    return ok_response();
                })});
    router.add({"POST", "/api/korvel/teams/{id:int}/members/{userId:int}/remove",
                http::Access::signed_in().guarded(team_member_remover(services, "id", "userId")),
                http::on_pool([&services](RequestContext& context) {
                    return remove_team_member(services, context.id("id"), context.id("userId"));
                })});
    router.add({"POST", "/api/korvel/teams/{id:int}/leave",
                http::Access::signed_in().guarded(team_member(services, "id")),
                http::on_pool([&services](RequestContext& context) {
                    // Leaving is removing oneself, so an owner who tries it gets the 400 from
                    // remove_team_member.
                    return remove_team_member(services, context.id("id"), context.user->id);
                })});
    router.add(
        {"POST", "/api/korvel/teams/{id:int}/channels",
         http::Access::signed_in().guarded(team_member(services, "id")),
         http::on_pool_with<NewChannelBody>([&services](RequestContext& context, const NewChannelBody& body) {
             const auto id = context.id("id");
             const auto channel = create_channel(services, id, context.user->id, body.name, body.topic,
                                                 body.is_private, body.member_ids);
             // News of a private channel goes only to its own members; a public one concerns the
             // whole team.
             services.events.lists_changed(body.is_private ? services.members.member_ids(channel)
                                                           : services.teams.member_ids(id));
             return http::json_response(200, {{"id", id_text(channel)}});
         })});
}

}  // namespace

void add_team_routes(http::Router& router, ConversationServices& services) {
    router.add({"GET", "/api/korvel/teams", http::Access::signed_in(),
                http::on_pool([&services](RequestContext& context) {
                    auto list = Json::array();
                    // The query already leaves out private channels the viewer is not in, so
                    // nothing is filtered here.
                    for (const auto& team : services.teams.teams_of(context.user->id))
                        list.push_back(team_json(team));
                    return http::json_response(200, list);
                })});
    router.add(
        {"POST", "/api/korvel/teams", http::Access::signed_in(),
         http::on_pool_with<NewTeamBody>([&services](RequestContext& context, const NewTeamBody& body) {
             return create_team(services, context.user->id, body);
         })});
    router.add({"GET", "/api/korvel/teams/discover", http::Access::signed_in(),
                http::on_pool([&services](RequestContext& context) {
                    auto list = Json::array();
                    for (const auto& team : services.teams.discoverable_for(context.user->id))
                        list.push_back(discoverable_team_json(team));
                    return http::json_response(200, list);
                })});
    // Cannot be guarded by team membership, since the caller is usually not in the team yet.
    router.add({"POST", "/api/korvel/teams/{id:int}/join", http::Access::signed_in(),
                http::on_pool([&services](RequestContext& context) {
                    return join_team(services, context.user->id, context.id("id"));
                })});
    router.add({"GET", "/api/korvel/teams/{id:int}/channels/discover",
                http::Access::signed_in().guarded(team_member(services, "id", true)),
                http::on_pool([&services](RequestContext& context) {
                    auto list = Json::array();
                    for (const auto& channel :
                         services.teams.joinable_channels(context.id("id"), context.user->id))
                        list.push_back(joinable_channel_json(channel));
                    return http::json_response(200, list);
                })});
    // The id is the channel's; join_channel finds the team from it.
    router.add({"POST", "/api/korvel/channels/{id:int}/join", http::Access::signed_in(),
                http::on_pool([&services](RequestContext& context) {
                    return join_channel(services, context.user->id, context.id("id"));
                })});
    add_team_changes(router, services);
}

}  // namespace korvel::conversations
