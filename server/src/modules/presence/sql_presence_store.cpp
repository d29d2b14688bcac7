/*
 * Keeps two presences in each row of users: chosen_presence, which the person picks, and presence,
 * which is shown. choose writes the first and leaves the second alone; show derives the second
 * from the first and from whether the person is online, and answers the rows it wrote. Each does
 * its work inside one write of the database.
 */
#include "modules/presence/sql_presence_store.h"

namespace korvel::presence {

std::vector<PresenceChange> SqlPresenceStore::show(const std::vector<std::int64_t>& people,
                                                   const OnlineOf& online,
                                                   const std::unordered_set<std::int64_t>& chose) {
    return db_.write([&](storage::Connection& connection) {
        std::vector<PresenceChange> changes;
        const auto answers = online(people);
        for (std::size_t i = 0; i < people.size() && i < answers.size(); ++i) {
            if (answers[i] == Online::unknown) continue;
            const auto user_id = people[i];
            // Only constants go into the text.
            const std::string shown = answers[i] == Online::yes ? "chosen_presence" : "'offline'";
            std::string sql = "UPDATE users SET presence = " + shown + " WHERE id = ?";
            // Left out for those who chose, so their row comes back even when only the status line
            // is new. For the others, "busy" over "busy" matches no row and is not reported.
            if (!chose.contains(user_id)) sql += " AND presence IS DISTINCT FROM " + shown;
            auto query = connection.prepare(sql + " RETURNING presence, status_text");
            // No row: there is no such person, or the presence shown is already right.
            if (!query.bind(1, user_id).step()) continue;
            changes.push_back(
                {.user_id = user_id, .shown = {.status = query.text_at(0), .status_text = query.text_at(1)}});
            query.run();
        }
        return changes;
    });
}

bool SqlPresenceStore::choose(std::int64_t user_id, const std::string& status,
                              const std::optional<std::string>& status_text) {
    return db_.write([&](storage::Connection& connection) {
        auto query = connection.prepare(
            "UPDATE users SET chosen_presence = ?, status_text = COALESCE(?, status_text) WHERE id = ?"
            " RETURNING id");
        const bool found = query.bind_all(status, status_text, user_id).step();
        if (found) query.run();
        return found;
    });
}

}  // namespace korvel::presence
