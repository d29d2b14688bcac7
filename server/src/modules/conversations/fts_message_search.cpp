// The search index of an SQLite database: an FTS5 table over the messages' text, kept in step by triggers.
// The unicode61 tokenizer with remove_diacritics 2 folds case and accents, so "acao" finds "ação".
#include <string_view>

#include "modules/conversations/message_search.h"

namespace korvel::conversations {
namespace {

using storage::Connection;

// Caps the size of the query: words after the eighth are ignored, not refused.
constexpr std::size_t kMaxTerms = 8;

// With content='messages' the index keeps no copy of the text and reads it from that table.
// Removing an entry therefore has to supply the old text, which is why the delete and update
// triggers pass old.text; a different text would leave the index inconsistent. An update is a
// removal followed by an insertion.
constexpr const char* kIndex =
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
    // Typing foo "bar gives "foo"* """bar"*: a quote inside a word is doubled, which is how FTS5
    // escapes it. Terms separated by a space must all match, each as the beginning of a word.
    std::string expression;
    std::size_t terms = 0;
    std::size_t i = 0;
    while (i < typed.size() && terms < kMaxTerms) {
        while (i < typed.size() && (typed[i] == ' ' || typed[i] == '\t' || typed[i] == '\n')) ++i;
        std::string term;
        while (i < typed.size() && typed[i] != ' ' && typed[i] != '\t' && typed[i] != '\n') {
            if (typed[i] == '"') term.push_back('"');
            term.push_back(typed[i++]);
        }
        // Happens when only trailing blanks were left; i is then at the end, so the loop stops.
        if (term.empty()) continue;
        expression += (expression.empty() ? "\"" : " \"") + term + "\"*";
        ++terms;
    }
    return expression;
}

class FtsMessageSearch final : public MessageSearch {
  public:
    explicit FtsMessageSearch(storage::Database& db) : db_(db) {
        db_.write([](Connection& connection) {
            // Has to be asked before kIndex runs, since the table exists afterwards in either
            // case.
            const bool existed =
                connection.prepare("SELECT 1 FROM sqlite_master WHERE name = 'messages_fts'").step();
            connection.exec(kIndex);
            // The triggers only see later changes, so messages stored before the index existed are
            // read in once here. On later starts this costly pass is skipped.
            if (!existed) connection.exec("INSERT INTO messages_fts (messages_fts) VALUES ('rebuild')");
        });
    }

    std::vector<MessageHitRecord> search(std::int64_t user_id, const std::string& query,
                                         std::size_t limit) override {
        const auto expression = match_expression(query);
        // Blank input finds nothing and never reaches the database.
        if (expression.empty()) return {};
        return db_.read([&](Connection& connection) {
            // The inner join on conversation_members is the access check: only messages from
            // conversations the user belongs to can come back. The left join keeps messages whose
            // author has no users row, with empty names. Hits come newest id first, not by
            // relevance.
            auto statement = connection.prepare(
                "SELECT m.id, m.text, COALESCE(u.first_name, ''), COALESCE(u.last_name, ''), "
                "m.conversation_id"
                " FROM messages_fts f JOIN messages m ON m.id = f.rowid"
                " JOIN conversation_members cm ON cm.conversation_id = m.conversation_id AND cm.user_id = ?"
                " LEFT JOIN users u ON u.id = m.author_id"
                " WHERE messages_fts MATCH ? AND m.deleted_at IS NULL ORDER BY m.id DESC LIMIT ?");
            statement.bind(1, user_id).bind(2, expression).bind(3, static_cast<std::int64_t>(limit));
            std::vector<MessageHitRecord> hits;
            while (statement.step()) {
                hits.push_back({statement.int64_at(0), statement.text_at(1),
                                statement.text_at(2) + " " + statement.text_at(3), statement.int64_at(4)});
            }
            return hits;
        });
    }

  private:
    storage::Database& db_;
};

}  // namespace

std::unique_ptr<MessageSearch> make_message_search(storage::Database& db) {
    return std::make_unique<FtsMessageSearch>(db);
}

}  // namespace korvel::conversations
