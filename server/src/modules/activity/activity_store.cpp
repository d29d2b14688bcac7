/*
 * Keeps each person's activity feed in the database. Adding a record also trims that person's
 * feed, so its size stays bounded without a separate clean-up. Reading and marking as read work on
 * one person's rows at a time. Record ids, not timestamps, decide what is newest, both when
 * trimming and when listing.
 */
#include "modules/activity/activity_store.h"

namespace korvel::activity {

using storage::Connection;

Activity ActivityStore::add(const NewActivity& activity, std::int64_t now_ms) {
    return db_.write([&](Connection& connection) {
        const auto id = db_.insert(
            "INSERT INTO activities (user_id, kind, actor_id, summary, channel_id, ts)"
            " VALUES (?, ?, ?, ?, ?, ?) RETURNING id",
            activity.user_id, activity.kind, activity.actor_id, activity.summary, activity.channel_id,
            now_ms);
        // Keeps the newest 500 ids of this person and deletes the rest, so the 501st record pushes
        // out the oldest. The user id is bound twice: without the outer condition, other people's
        // records would be deleted too.
        connection
            .prepare(
                "DELETE FROM activities WHERE user_id = ? AND id NOT IN"
                " (SELECT id FROM activities WHERE user_id = ? ORDER BY id DESC LIMIT ?)")
            .bind_all(activity.user_id, activity.user_id, static_cast<std::int64_t>(kKeptPerPerson))
            .run();
        // Built from the input and the new id, without reading the row back.
        return Activity{.id = id,
                        .kind = activity.kind,
                        .actor_id = activity.actor_id,
                        .summary = activity.summary,
                        .channel_id = activity.channel_id,
                        .ts = now_ms,
                        .read = false};
    });
}

std::vector<Activity> ActivityStore::feed_of(std::int64_t user_id) {
    return db_.read([&](Connection& connection) {
        return connection
            .prepare(
                "SELECT id, kind, actor_id, summary, channel_id, ts, read FROM activities WHERE user_id = ?"
                " ORDER BY id DESC")
            .bind(1, user_id)
            .rows([](const storage::Statement& row) {
                // Columns are read by position, counted from 0, so these numbers must follow the
                // order of the SELECT list. Bound parameters count from 1.
                return Activity{.id = row.int64_at(0),
                                .kind = row.text_at(1),
                                .actor_id = row.optional_int64_at(2),
                                .summary = row.text_at(3),
                                .channel_id = row.optional_int64_at(4),
                                .ts = row.int64_at(5),
                                .read = row.int64_at(6) != 0};
            });
    });
}

void ActivityStore::mark_all_read(std::int64_t user_id) {
    db_.write([&](Connection& connection) {
        // The condition on `read` leaves rows that are already marked untouched.
        connection.prepare("UPDATE activities SET read = TRUE WHERE user_id = ? AND read = FALSE")
            .bind(1, user_id)
            .run();
    });
}

}  // namespace korvel::activity
