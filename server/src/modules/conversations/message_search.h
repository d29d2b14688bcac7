#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/database.h"

namespace korvel::conversations {

struct MessageHitRecord {
    std::int64_t message_id = 0;
    std::string text{};
    std::string author_name{};
    std::int64_t conversation_id = 0;
    std::int64_t ts = 0;
};

// Full-text search over the messages of the conversations a person belongs to, ignoring case and accents;
// every word typed matches as a word prefix, and all must match.
// The database engine does the indexing, so each engine has its own implementation.
class MessageSearch {
  public:
    virtual ~MessageSearch() = default;
    virtual std::vector<MessageHitRecord> search(std::int64_t user_id, const std::string& query,
                                                 std::size_t limit) = 0;
};

// The engine's search; builds its index on first use (and keeps it in step with the messages from then on).
std::unique_ptr<MessageSearch> make_message_search(storage::Database& db);
std::unique_ptr<MessageSearch> make_sqlite_message_search(storage::Database& db);
std::unique_ptr<MessageSearch> make_postgres_message_search(storage::Database& db);

// The words of what was typed (split at white space), at most a handful, for an engine to quote its way.
std::vector<std::string> search_words(std::string_view typed);

// The newest hits in the caller's conversations among the messages `matching` names: a query answering
// message ids as `id`, with `expression` as its one parameter. The hits are ordered by that id, so an index
// that yields ids newest first lets the search stop at the limit instead of reading every match.
std::vector<MessageHitRecord> find_hits(storage::Database& db, std::string_view matching,
                                        std::int64_t user_id, const std::string& expression,
                                        std::size_t limit);

}  // namespace korvel::conversations
