// Message search on PostgreSQL, through the word index of migrations/0001_message_search.postgres.sql.
#include "modules/conversations/message_search.h"

namespace korvel::conversations {
namespace {

// The matches come from the word index alone: OFFSET 0 keeps the planner from folding this into the outer
// query, where it may instead walk every message newest first testing its words (seconds for a rare word).
constexpr const char* kMatching =
    "SELECT id FROM messages"
    " WHERE to_tsvector('simple', korvel_unaccent(text)) @@ to_tsquery('simple', korvel_unaccent(?)) OFFSET "
    "0";

// Each word of what was typed as a quoted prefix lexeme, all required, so nothing typed is read as query
// syntax.
std::string query_expression(std::string_view typed) {
    std::string expression;
    for (const auto& word : search_words(typed)) {
        std::string lexeme;
        for (const char c : word) {
            if (c == '\'' || c == '\\') lexeme.push_back(c);
            lexeme.push_back(c);
        }
        expression += (expression.empty() ? "'" : " & '") + lexeme + "':*";
    }
    return expression;
}

class PostgresMessageSearch final : public MessageSearch {
  public:
    explicit PostgresMessageSearch(storage::Database& db) : db_(db) {}

    std::vector<MessageHitRecord> search(std::int64_t user_id, const std::string& query,
                                         std::size_t limit) override {
        const auto expression = query_expression(query);
        if (expression.empty()) return {};
        return find_hits(db_, kMatching, user_id, expression, limit);
    }

  private:
    storage::Database& db_;
};

}  // namespace

std::unique_ptr<MessageSearch> make_postgres_message_search(storage::Database& db) {
    return std::make_unique<PostgresMessageSearch>(db);
}

}  // namespace korvel::conversations
