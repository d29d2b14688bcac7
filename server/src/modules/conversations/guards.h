#pragma once

#include <string>

#include "http/router.h"
#include "modules/conversations/conversation_services.h"

// Who may act on a conversation, a message or a team: the guards the conversation routes declare. Each reads
// typed ids of the route's path and answers the refusal people have always had for it; an unknown resource
// is refused like someone else's, so ids reveal nothing.
namespace korvel::conversations {

// 403 for whoever is not a member of the conversation; for one a request names in its body (a route names
// those of its path through the guards below).
std::optional<http::Response> refuse_non_member(ConversationServices& services, std::int64_t conversation_id,
                                                std::int64_t user_id);

// A member of the conversation `{conversation}` (403 otherwise).
http::Guard conversation_member(ConversationServices& services, std::string conversation);
// Who manages the channel or group `{conversation}`: a member who owns it or its team. A direct conversation
// answers 400 (it has nothing to manage). Leaves the ConversationInfo.
http::Guard conversation_manager(ConversationServices& services, std::string conversation);
// Who may bring people into `{conversation}`: anyone in a group, whoever manages a channel.
http::Guard member_adder(ConversationServices& services, std::string conversation);
// Who may take `{person}` out of `{conversation}`: the person themself (a member), else whoever manages it.
http::Guard member_remover(ConversationServices& services, std::string conversation, std::string person);
// A member of the conversation of message `{message}`. Leaves the MessageOwner.
http::Guard message_reader(ConversationServices& services, std::string message);
// The author of message `{message}`, still a member of its conversation. Leaves the MessageOwner.
http::Guard author_of_message(ConversationServices& services, std::string message);
// A member of team `{team}` (403 otherwise; with `unknown_is_404`, an unknown team answers 404 first, where
// the route lists what anyone may find anyway).
http::Guard team_member(ConversationServices& services, std::string team, bool unknown_is_404 = false);
// The owner of team `{team}`.
http::Guard team_owner(ConversationServices& services, std::string team);
// Who may take `{person}` out of team `{team}`: the owner, or a member taking themself out.
http::Guard team_member_remover(ConversationServices& services, std::string team, std::string person);

}  // namespace korvel::conversations
