/*
 * Holds what the search engines share: choosing the engine's implementation, splitting typed text
 * into words, and turning an engine's matching ids into hits. An engine supplies its own id query
 * and match expression; `find_hits` wraps them with the membership filter, the author's name and
 * the limit.
 */
#include "modules/conversations/message_search.h"

namespace korvel::conversations {
namespace {

constexpr std::size_t kMaxWords = 8;

// Compares with four ASCII characters only, so the bytes of accented UTF-8 letters stay inside
// their word.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::unique_ptr<MessageSearch> make_message_search(storage::Database& db) {
    return db.engine() == storage::Engine::postgres ? make_postgres_message_search(db)
                                                    : make_sqlite_message_search(db);
}

std::vector<std::string> search_words(std::string_view typed) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < typed.size() && words.size() < kMaxWords) {
        while (i < typed.size() && is_space(typed[i])) ++i;
        const auto start = i;
        while (i < typed.size() && !is_space(typed[i])) ++i;
        // Trailing white space leaves `start` at the end, so no empty word is added: " olá  mundo
        // " gives "olá" and "mundo", and blank input gives an empty list.
        if (i > start) words.emplace_back(typed.substr(start, i - start));
    }
    return words;
}

std::vector<MessageHitRecord> find_hits(storage::Database& db, std::string_view matching,
                                        std::int64_t user_id, const std::string& expression,
                                        std::size_t limit) {
    const auto sql =
        "SELECT m.id, m.text, COALESCE(u.first_name, ''), COALESCE(u.last_name, ''), m.conversation_id,"
        " m.created_at"
        " FROM (" +
        std::string(matching) +
        ") h JOIN messages m ON m.id = h.id"
        " JOIN conversation_members cm ON cm.conversation_id = m.conversation_id AND cm.user_id = ?"
        " LEFT JOIN users u ON u.id = m.author_id WHERE m.deleted_at IS NULL ORDER BY h.id DESC LIMIT ?";
    return db.read([&](storage::Connection& connection) {
        auto statement = connection.prepare(sql);
        // Bound in the order the placeholders appear in the SQL: the one inside `matching` comes
        // first, then the member's id, then the limit.
        statement.bind_all(expression, user_id, static_cast<std::int64_t>(limit));
        std::vector<MessageHitRecord> hits;
        while (statement.step()) {
            hits.push_back({statement.int64_at(0), statement.text_at(1),
                            statement.text_at(2) + " " + statement.text_at(3), statement.int64_at(4),
                            statement.int64_at(5)});
        }
        return hits;
    });
}

}  // namespace korvel::conversations
