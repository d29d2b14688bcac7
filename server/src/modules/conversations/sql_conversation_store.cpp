/*
 * Creates conversations with their members and answers membership questions by running SQL on the
 * service's database. Questions run inside db_.read and creation inside db_.write, so a
 * conversation's row and its first member rows are written within one call. Adding one person
 * later is left to MemberRepository, and the result is whether its list of added ids is non-empty.
 */
#include "modules/conversations/sql_conversation_store.h"

#include <set>

#include "modules/conversations/member_repository.h"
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
    // Reached just for a value that no case above handles, because each case returns.
    return "channel";
}

std::int64_t SqlConversationStore::create_conversation(const NewConversation& conversation) {
    // One reading of the clock serves created_at, last_activity and every joined_at, so they are
    // equal on a new conversation.
    const auto now = now_ms();
    return db_.write([&](Connection& connection) {
        const auto id = db_.insert(
            "INSERT INTO conversations (type, name, topic, private, created_by, created_at, last_activity,"
            " team_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
            type_name(conversation.type), conversation.name, conversation.topic,
            std::int64_t{conversation.is_private ? 1 : 0}, conversation.created_by, now, now,
            conversation.team_id);
        // The set drops repeated ids and takes in the creator: member_ids {3, 5, 3} with
        // created_by 5 gives two rows, 3 as member and 5 as owner.
        std::set<std::int64_t> members(conversation.member_ids.begin(), conversation.member_ids.end());
        if (conversation.created_by) members.insert(*conversation.created_by);
        for (const auto user_id : members) {
            // An empty created_by equals no id, so a conversation without a creator gets no owner
            // row.
            connection
                .prepare(
                    "INSERT INTO conversation_members (conversation_id, user_id, joined_at, role)"
                    " VALUES (?, ?, ?, ?)")
                .bind_all(id, user_id, now, user_id == conversation.created_by ? "owner" : "member")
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
        // An empty list answers true, and the first id without a row ends the loop with false.
        for (const auto user_id : user_ids) {
            auto query = connection.prepare(
                "SELECT 1 FROM conversation_members WHERE conversation_id = ? AND user_id = ?");
            if (!query.bind_all(conversation_id, user_id).step()) return false;
        }
        return true;
    });
}

bool SqlConversationStore::add_member(std::int64_t conversation_id, std::int64_t user_id) {
    return !MemberRepository(db_).add(conversation_id, {user_id}, MemberRole::member).empty();
}

}  // namespace korvel::conversations
