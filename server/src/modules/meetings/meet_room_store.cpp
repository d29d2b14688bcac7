#include "modules/meetings/meet_room_store.h"

#include "modules/meetings/room_codes.h"
#include "storage/storage_error.h"
#include "util/clock.h"

namespace korvel::meetings {

using storage::Connection;

std::string MeetRoomStore::room_for_key(std::string_view key, std::string_view title,
                                        std::int64_t created_by) {
    return db_.write([&](Connection& connection) {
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
        return MeetRoom{query.text_at(0), query.optional_int64_at(1)};
    });
}

void MeetRoomStore::forget(std::string_view key) {
    db_.write([&](Connection& connection) {
        connection.prepare("DELETE FROM meet_rooms WHERE key = ?").bind(1, key).run();
    });
}

}  // namespace korvel::meetings
