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
            .bind(1, new_room_code())
            .bind(2, key)
            .bind(3, title)
            .bind(4, created_by)
            .bind(5, now_ms())
            .run();
        auto existing = connection.prepare("SELECT code FROM meet_rooms WHERE key = ?");
        if (!existing.bind(1, key).step()) throw storage::StorageError("meeting room vanished after insert");
        return existing.text_at(0);
    });
}

bool MeetRoomStore::room_exists(std::string_view code) {
    return db_.read([&](Connection& connection) {
        return connection.prepare("SELECT 1 FROM meet_rooms WHERE code = ?").bind(1, code).step();
    });
}

}  // namespace korvel::meetings
