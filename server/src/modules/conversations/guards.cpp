/*
 * Builds the access checks that routes attach to their paths. Each factory returns a named guard
 * whose check reads ids from the request and returns a refusal, or nothing to let the request
 * through. The checks share a few refuse_ helpers, which ask the member, team, conversation and
 * message stores for roles and owners. Some helpers also leave the record they loaded in
 * input.found, but only once their tests have passed, so it is there for whatever runs next.
 */
#include "modules/conversations/guards.h"

#include "modules/conversations/conversation_texts.h"

namespace korvel::conversations {
namespace {

using http::GuardInput;
using http::Response;
using Refusal = std::optional<Response>;

// Joins the kind and the path parameter names, not their values: member_remover with the names
// "id" and "person" gives "member_remover(id,person)".
std::string guard_name(std::string_view kind, const std::vector<std::string>& ids) {
    std::string name(kind);
    name += '(';
    for (std::size_t i = 0; i < ids.size(); ++i) name += (i ? "," : "") + ids[i];
    return name + ')';
}

template <class Check>
http::Guard named_guard(std::string_view kind, std::vector<std::string> ids, Check check) {
    // The name has to be built before ids is moved into the guard.
    auto name = guard_name(kind, ids);
    return {std::move(name), std::move(ids), std::move(check)};
}

// The owner of the conversation, or of its team.
bool manages(ConversationServices& services, const ConversationInfo& info, std::int64_t user_id) {
    if (services.members.role_of(info.id, user_id) == MemberRole::owner) return true;
    // A conversation without a team stops at the first operand, so team_id is dereferenced only
    // when set.
    return info.team_id && services.teams.role_of(*info.team_id, user_id) == MemberRole::owner;
}

// Membership is tested first, so someone outside learns neither the type nor whether the
// conversation exists. It also means that owning the team is not enough: a team owner who is not a
// member of the channel is refused before manages is asked.
Refusal refuse_unmanaged(ConversationServices& services, GuardInput& input, std::int64_t conversation_id) {
    const auto user_id = input.user_id();
    if (auto refusal = refuse_non_member(services, conversation_id, user_id)) return refusal;
    auto info = services.conversations.find(conversation_id);
    if (!info) return http::error_response(403, texts::kNotAMember);
    if (info->type == ConversationType::Dm) return http::error_response(400, texts::kNotAChannel);
    if (!manages(services, *info, user_id)) return http::error_response(403, texts::kNotTheOwner);
    input.found = std::move(*info);
    return std::nullopt;
}

// Goes from the message to its conversation and asks for membership there. The owner record is
// stored last, so a refused request leaves input.found untouched.
Refusal refuse_unread_message(ConversationServices& services, GuardInput& input, std::int64_t message_id) {
    auto message = services.messages.owner_of(message_id);
    // An unknown message and one elsewhere look the same.
    if (!message) return http::error_response(403, texts::kMessageNotFound);
    if (auto refusal = refuse_non_member(services, message->conversation_id, input.user_id())) return refusal;
    input.found = std::move(*message);
    return std::nullopt;
}

// Two different 403 texts: one for people outside the team, one for members who don't own it.
Refusal refuse_non_team_owner(ConversationServices& services, std::int64_t team_id, std::int64_t user_id) {
    const auto role = services.teams.role_of(team_id, user_id);
    if (!role) return http::error_response(403, texts::kNotATeamMember);
    if (*role != MemberRole::owner) return http::error_response(403, texts::kNotTheOwner);
    return std::nullopt;
}

}  // namespace

Refusal refuse_non_member(ConversationServices& services, std::int64_t conversation_id,
                          std::int64_t user_id) {
    // Any role will do; only its absence refuses.
    if (services.members.role_of(conversation_id, user_id)) return std::nullopt;
    return http::error_response(403, texts::kNotAMember);
}

http::Guard conversation_member(ConversationServices& services, std::string conversation) {
    // The parameter name is copied into the check but services is held by reference, here and in
    // the guards below, so the services must outlive the routes.
    return named_guard("conversation_member", {conversation}, [&services, conversation](GuardInput& input) {
        return refuse_non_member(services, input.id(conversation), input.user_id());
    });
}

http::Guard conversation_manager(ConversationServices& services, std::string conversation) {
    return named_guard("conversation_manager", {conversation}, [&services, conversation](GuardInput& input) {
        return refuse_unmanaged(services, input, input.id(conversation));
    });
}

http::Guard member_adder(ConversationServices& services, std::string conversation) {
    return named_guard("member_adder", {conversation}, [&services, conversation](GuardInput& input) {
        const auto id = input.id(conversation);
        const auto found = services.conversations.find(id);
        // Groups need only membership, and this path leaves input.found unset. Everything else, an
        // unknown id included, goes through the manager check, where a direct conversation gets
        // its 400.
        if (found && found->type == ConversationType::Group)
            return refuse_non_member(services, id, input.user_id());
        return refuse_unmanaged(services, input, id);
    });
}

http::Guard member_remover(ConversationServices& services, std::string conversation, std::string person) {
    return named_guard("member_remover", {conversation, person},
                       [&services, conversation, person](GuardInput& input) {
                           const auto id = input.id(conversation);
                           // Leaving is decided before the manager check, so an ordinary member
                           // may remove themself. This path leaves input.found unset; the other
                           // one fills it with the conversation.
                           if (input.id(person) == input.user_id())
                               return refuse_non_member(services, id, input.user_id());
                           return refuse_unmanaged(services, input, id);
                       });
}

http::Guard message_reader(ConversationServices& services, std::string message) {
    return named_guard("message_reader", {message}, [&services, message](GuardInput& input) {
        return refuse_unread_message(services, input, input.id(message));
    });
}

http::Guard author_of_message(ConversationServices& services, std::string message) {
    return named_guard("author_of_message", {message}, [&services, message](GuardInput& input) -> Refusal {
        if (auto refusal = refuse_unread_message(services, input, input.id(message))) return refusal;
        // The cast relies on refuse_unread_message having just stored the owner record; with
        // another type in input.found it would throw std::bad_any_cast. Because that check comes
        // first, an author who has left the conversation is refused as a non-member.
        if (std::any_cast<const MessageOwner&>(input.found).author_id != input.user_id())
            return http::error_response(403, texts::kNotTheAuthor);
        return std::nullopt;
    });
}

http::Guard team_member(ConversationServices& services, std::string team, bool unknown_is_404) {
    // The flag also changes the guard's name, so the two variants can be told apart by it.
    return named_guard(unknown_is_404 ? "existing_team_member" : "team_member", {team},
                       [&services, team, unknown_is_404](GuardInput& input) -> Refusal {
                           const auto id = input.id(team);
                           // Must precede the role test, which would answer 403 for an unknown
                           // team because nobody has a role in it.
                           if (unknown_is_404 && !services.teams.exists(id))
                               return http::error_response(404, texts::kTeamNotFound);
                           if (!services.teams.role_of(id, input.user_id()))
                               return http::error_response(403, texts::kNotATeamMember);
                           return std::nullopt;
                       });
}

http::Guard team_owner(ConversationServices& services, std::string team) {
    return named_guard("team_owner", {team}, [&services, team](GuardInput& input) {
        return refuse_non_team_owner(services, input.id(team), input.user_id());
    });
}

http::Guard team_member_remover(ConversationServices& services, std::string team, std::string person) {
    return named_guard("team_member_remover", {team, person},
                       [&services, team, person](GuardInput& input) -> Refusal {
                           const auto id = input.id(team);
                           const auto user_id = input.user_id();
                           // Removing someone else takes the owner role, while removing oneself
                           // takes only membership. The person being removed is not looked up
                           // here, so a guard that passes says nothing about whether they are in
                           // the team.
                           if (input.id(person) != user_id)
                               return refuse_non_team_owner(services, id, user_id);
                           if (!services.teams.role_of(id, user_id))
                               return http::error_response(403, texts::kNotATeamMember);
                           return std::nullopt;
                       });
}

}  // namespace korvel::conversations
