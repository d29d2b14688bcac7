/*
 * Carries membership changes over to open sockets, as room moves and notices. The moves wait in
 * after_commit, so sockets follow a change once it holds. When people leave or a room closes,
 * endings_ is told after the sockets have moved.
 */
#include "modules/conversations/conversation_events.h"

namespace korvel::conversations {

void ConversationEvents::lists_changed(const std::vector<std::int64_t>& user_ids) {
    events_.to_users(user_ids, "korvel:channels", nullptr);
}

void ConversationEvents::join(const std::vector<std::int64_t>& user_ids, std::int64_t conversation_id) {
    // The ids are captured by value, as the caller's vector may be gone by the time of the commit.
    events_.after_commit([this, user_ids, conversation_id] {
        for (const auto id : user_ids)
            nsp_.sockets_join(channel::user_room(id), channel::conversation_room(conversation_id));
    });
}

void ConversationEvents::leave(const std::vector<std::int64_t>& user_ids, std::int64_t conversation_id) {
    events_.after_commit([this, user_ids, conversation_id] {
        for (const auto id : user_ids)
            nsp_.sockets_leave(channel::user_room(id), channel::conversation_room(conversation_id));
        // An empty list is what close_room sends for a whole conversation, so a leave of nobody
        // must not send it.
        if (!user_ids.empty()) endings_.tell(conversation_id, user_ids);
    });
}

void ConversationEvents::close_room(std::int64_t conversation_id) {
    events_.after_commit([this, conversation_id] {
        const auto room = channel::conversation_room(conversation_id);
        nsp_.sockets_leave(room, room);
        endings_.tell(conversation_id, {});
    });
}

void ConversationEvents::to_room(std::int64_t conversation_id, std::string_view event,
                                 channel::Json payload) {
    events_.to_conversation(conversation_id, event, std::move(payload));
}

}  // namespace korvel::conversations
