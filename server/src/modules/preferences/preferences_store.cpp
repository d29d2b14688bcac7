/*
 * Keeps one row per person in user_preferences, holding the document's text and the time of its
 * last save.
 */
#include "modules/preferences/preferences_store.h"

namespace korvel::preferences {

using storage::Connection;

// No row gives nullopt, which the caller can tell from a stored document that is empty.
std::optional<std::string> PreferencesStore::document_of(std::int64_t user_id) {
    return db_.read([&](Connection& connection) -> std::optional<std::string> {
        auto query = connection.prepare("SELECT document FROM user_preferences WHERE user_id = ?");
        if (!query.bind(1, user_id).step()) return std::nullopt;
        return query.text_at(0);
    });
}

// One statement inserts the first document or overwrites the earlier one, so no separate check is
// needed. It relies on user_id being unique in the table; excluded stands for the row that was to
// be inserted.
void PreferencesStore::save(std::int64_t user_id, const std::string& document, std::int64_t now_ms) {
    db_.write([&](Connection& connection) {
        connection
            .prepare(
                "INSERT INTO user_preferences (user_id, document, updated_at) VALUES (?, ?, ?)"
                " ON CONFLICT (user_id) DO UPDATE SET document = excluded.document, updated_at = "
                "excluded.updated_at")
            .bind_all(user_id, document, now_ms)
            .run();
    });
}

}  // namespace korvel::preferences
