#include "modules/conversations/sql_conversation_store.h"

#include <set>

#include "util/clock.h"

namespace korvel::conversations {

using storage::Connection;

std::string_view type_name(ConversationType type) {
    switch (type) {
        case ConversationType::Channel:
            return "channel";
        case ConversationType::Dm:
            return "dm";
        case ConversationType::Group:
            return "group";
    }
    return "channel";
}

std::int64_t SqlConversationStore::create_conversation(const NewConversation& conversation) {
    const auto now = now_ms();
    return db_.write([&](Connection& connection) {
        auto insert = connection.prepare(
            "INSERT INTO conversations (type, name, topic, private, created_by, created_at, last_activity,"
            " team_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
        insert.bind(1, type_name(conversation.type))
            .bind(2, conversation.name)
            .bind(3, conversation.topic)
            .bind(4, std::int64_t{conversation.is_private ? 1 : 0})
            .bind(5, conversation.created_by)
            .bind(6, now)
            .bind(7, now)
            .bind(8, conversation.team_id);
        insert.step();
        const auto id = insert.int64_at(0);
        insert.run();
        std::set<std::int64_t> members(conversation.member_ids.begin(), conversation.member_ids.end());
        if (conversation.created_by) members.insert(*conversation.created_by);
        for (const auto user_id : members) {
            connection
                .prepare(
                    "INSERT INTO conversation_members (conversation_id, user_id, joined_at, role)"
                    " VALUES (?, ?, ?, ?)")
                .bind(1, id)
                .bind(2, user_id)
                .bind(3, now)
                .bind(4, user_id == conversation.created_by ? "owner" : "member")
                .run();
        }
        return id;
    });
}

bool SqlConversationStore::has_conversations() {
    return db_.read([](Connection& connection) {
        return connection.prepare("SELECT 1 FROM conversations LIMIT 1").step();
    });
}

std::vector<std::int64_t> SqlConversationStore::conversation_ids_of(std::int64_t user_id) {
    return db_.read([&](Connection& connection) {
        return connection.prepare("SELECT conversation_id FROM conversation_members WHERE user_id = ?")
            .bind(1, user_id)
            .int64_column();
    });
}

bool SqlConversationStore::are_members(std::int64_t conversation_id,
                                       const std::vector<std::int64_t>& user_ids) {
    return db_.read([&](Connection& connection) {
        for (const auto user_id : user_ids) {
            auto query = connection.prepare(
                "SELECT 1 FROM conversation_members WHERE conversation_id = ? AND user_id = ?");
            if (!query.bind(1, conversation_id).bind(2, user_id).step()) return false;
        }
        return true;
    });
}

}  // namespace korvel::conversations
