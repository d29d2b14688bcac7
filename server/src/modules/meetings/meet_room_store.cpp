/*
 * Stores issued meeting rooms and the link from a room's key to its chat conversation. Rooms are
 * created on demand by key, looked up by code when someone wants in, and deleted by key when the
 * code has to stop working. Chats are linked to the key rather than the code, so the lookup does
 * not depend on which code is current.
 */
#include "modules/meetings/meet_room_store.h"

#include "modules/meetings/room_codes.h"
#include "storage/storage_error.h"
#include "util/clock.h"

namespace korvel::meetings {

using storage::Connection;

std::string MeetRoomStore::room_for_key(std::string_view key, std::string_view title,
                                        std::int64_t created_by) {
    return db_.write([&](Connection& connection) {
        // A new code is generated on each call but is stored only if the key has no row yet. The
        // code is then read back by key, so a caller whose insert did nothing returns the code
        // that was stored first, not its own.
        connection
            .prepare(
                "INSERT INTO meet_rooms (code, key, title, created_by, created_at) VALUES (?, ?, ?, ?, ?)"
                " ON CONFLICT (key) DO NOTHING")
            .bind_all(new_room_code(), key, title, created_by, now_ms())
            .run();
        auto existing = connection.prepare("SELECT code FROM meet_rooms WHERE key = ?");
        if (!existing.bind(1, key).step()) throw storage::StorageError("meeting room vanished after insert");
        return existing.text_at(0);
    });
}

std::optional<MeetRoom> MeetRoomStore::find(std::string_view code) {
    return db_.read([&](Connection& connection) -> std::optional<MeetRoom> {
        auto query = connection.prepare("SELECT key, created_by FROM meet_rooms WHERE code = ?");
        if (!query.bind(1, code).step()) return std::nullopt;
        // The creator column may be null, which is passed on as an empty optional.
        return MeetRoom{query.text_at(0), query.optional_int64_at(1)};
    });
}

void MeetRoomStore::forget(std::string_view key) {
    db_.write([&](Connection& connection) {
        connection.prepare("DELETE FROM meet_rooms WHERE key = ?").bind(1, key).run();
    });
}

RoomChat MeetRoomStore::chat_for(std::string_view key, std::string_view title, std::int64_t user_id,
                                 conversations::ConversationStore& conversations) {
    return db_.write([&](Connection& connection) {
        const auto existing =
            connection.prepare("SELECT conversation_id FROM meet_room_chats WHERE room_key = ?")
                .bind_all(key)
                .first_int64();
        // Whoever asks is added to the existing chat, and add_member's result becomes joined_now.
        // The title is not used on this path.
        if (existing) return RoomChat{*existing, conversations.add_member(*existing, user_id)};
        const auto id = conversations.create_conversation({.type = conversations::ConversationType::Group,
                                                           .name = std::string(title),
                                                           .topic = {},
                                                           .is_private = false,
                                                           .created_by = user_id,
                                                           .member_ids = {user_id},
                                                           .team_id = {}});
        // The link is stored in the same write call as the lookup above, so later requests for
        // this key find the conversation instead of making another.
        connection.prepare("INSERT INTO meet_room_chats (room_key, conversation_id) VALUES (?, ?)")
            .bind_all(key, id)
            .run();
        // The person is in the member list the group was created with, so they count as just
        // joined.
        return RoomChat{id, true};
    });
}

}  // namespace korvel::meetings
