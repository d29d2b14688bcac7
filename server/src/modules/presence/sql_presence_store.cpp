#include "modules/presence/sql_presence_store.h"

namespace korvel::presence {

std::vector<PresenceChange> SqlPresenceStore::show(const std::vector<std::int64_t>& people,
                                                   const OnlineOf& online) {
    return db_.write([&](storage::Connection& connection) {
        std::vector<PresenceChange> changes;
        const auto answers = online(people);
        for (std::size_t i = 0; i < people.size() && i < answers.size(); ++i) {
            if (answers[i] == Online::unknown) continue;
            const auto user_id = people[i];
            auto query = connection.prepare(
                answers[i] == Online::yes ? "UPDATE users SET presence = chosen_presence"
                                            " WHERE id = ? AND presence IS DISTINCT FROM chosen_presence"
                                            " RETURNING presence, status_text"
                                          : "UPDATE users SET presence = 'offline'"
                                            " WHERE id = ? AND presence IS DISTINCT FROM 'offline'"
                                            " RETURNING presence, status_text");
            if (!query.bind(1, user_id).step()) continue;
            changes.push_back(
                {.user_id = user_id, .shown = {.status = query.text_at(0), .status_text = query.text_at(1)}});
            query.run();
        }
        return changes;
    });
}

std::optional<PresenceState> SqlPresenceStore::choose(std::int64_t user_id, const std::string& status,
                                                      const std::optional<std::string>& status_text,
                                                      bool connected) {
    return db_.write([&](storage::Connection& connection) -> std::optional<PresenceState> {
        auto query = connection.prepare(
            "UPDATE users SET chosen_presence = ?, status_text = COALESCE(?, status_text), presence = ?"
            " WHERE id = ? RETURNING presence, status_text");
        if (!query.bind(1, status)
                 .bind(2, status_text)
                 .bind(3, connected ? status : "offline")
                 .bind(4, user_id)
                 .step()) {
            return std::nullopt;
        }
        PresenceState shown{query.text_at(0), query.text_at(1)};
        query.run();
        return shown;
    });
}

}  // namespace korvel::presence
