// The search index of an SQLite database: an FTS5 table over the messages' text, kept in step by triggers.
// The unicode61 tokenizer with remove_diacritics 2 folds case and accents, so "acao" finds "ação".
#include <string_view>

#include "modules/conversations/message_search.h"

namespace korvel::conversations {
namespace {

using storage::Connection;

constexpr const char* kFullTextTable =
    "CREATE VIRTUAL TABLE IF NOT EXISTS messages_fts USING fts5(text, content='messages', content_rowid='id',"
    " tokenize='unicode61 remove_diacritics 2');"
    "CREATE TRIGGER IF NOT EXISTS messages_fts_insert AFTER INSERT ON messages BEGIN"
    "  INSERT INTO messages_fts (rowid, text) VALUES (new.id, new.text); END;"
    "CREATE TRIGGER IF NOT EXISTS messages_fts_delete AFTER DELETE ON messages BEGIN"
    "  INSERT INTO messages_fts (messages_fts, rowid, text) VALUES ('delete', old.id, old.text); END;"
    "CREATE TRIGGER IF NOT EXISTS messages_fts_update AFTER UPDATE OF text ON messages BEGIN"
    "  INSERT INTO messages_fts (messages_fts, rowid, text) VALUES ('delete', old.id, old.text);"
    "  INSERT INTO messages_fts (rowid, text) VALUES (new.id, new.text); END;";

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
    explicit FtsMessageSearch(storage::Database& db) : db_(db) {
        db_.write([](Connection& connection) {
            const bool existed =
                connection.prepare("SELECT 1 FROM sqlite_master WHERE name = 'messages_fts'").step();
            connection.exec(kFullTextTable);
            if (!existed) connection.exec("INSERT INTO messages_fts (messages_fts) VALUES ('rebuild')");
        });
    }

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
