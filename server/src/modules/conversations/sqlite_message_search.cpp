// Message search on SQLite, through the full-text index of migrations/0001_message_search.sqlite.sql.
#include <string_view>

#include "modules/conversations/message_search.h"

namespace korvel::conversations {
namespace {

// Each word of what was typed as a quoted prefix term, so nothing typed is read as query syntax.
std::string match_expression(std::string_view typed) {
    std::string expression;
    for (const auto& word : search_words(typed)) {
        std::string term;
        for (const char c : word) {
            if (c == '"') term.push_back('"');
            term.push_back(c);
        }
        expression += (expression.empty() ? "\"" : " \"") + term + "\"*";
    }
    return expression;
}

class FtsMessageSearch final : public MessageSearch {
  public:
    explicit FtsMessageSearch(storage::Database& db) : db_(db) {}

    std::vector<MessageHitRecord> search(std::int64_t user_id, const std::string& query,
                                         std::size_t limit) override {
        const auto expression = match_expression(query);
        if (expression.empty()) return {};
        // The full-text index yields rowids newest first, so a common word stops at the limit.
        return find_hits(db_, "SELECT rowid AS id FROM messages_fts WHERE messages_fts MATCH ?", user_id,
                         expression, limit);
    }

  private:
    storage::Database& db_;
};

}  // namespace

std::unique_ptr<MessageSearch> make_sqlite_message_search(storage::Database& db) {
    return std::make_unique<FtsMessageSearch>(db);
}

}  // namespace korvel::conversations
