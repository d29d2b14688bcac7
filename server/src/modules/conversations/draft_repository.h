#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "storage/database.h"

namespace korvel::conversations {

struct Draft {
    std::string text{};
    std::optional<std::int64_t> reply_to_id{};
};

// What each person was writing in each conversation.
class DraftRepository {
  public:
    explicit DraftRepository(storage::Database& db) : db_(db) {}

    std::optional<Draft> find(std::int64_t user_id, std::int64_t conversation_id);
    // An empty text clears the draft.
    void save(std::int64_t user_id, std::int64_t conversation_id, const Draft& draft);

  private:
    storage::Database& db_;
};

}  // namespace korvel::conversations
