#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/database.h"

namespace korvel::conversations {

struct MessageHitRecord {
    std::int64_t message_id = 0;
    std::string text{};
    std::string author_name{};
    std::int64_t conversation_id = 0;
};

// Full-text search over the messages of the conversations a person belongs to, ignoring case and accents.
// The database engine does the indexing, so each engine has its own implementation.
class MessageSearch {
  public:
    virtual ~MessageSearch() = default;
    virtual std::vector<MessageHitRecord> search(std::int64_t user_id, const std::string& query,
                                                 std::size_t limit) = 0;
};

// Builds the index on first use (and keeps it in step with the messages from then on).
std::unique_ptr<MessageSearch> make_message_search(storage::Database& db);

}  // namespace korvel::conversations
