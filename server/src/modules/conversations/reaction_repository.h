#pragma once

#include <cstdint>
#include <string>

#include "storage/database.h"

namespace korvel::conversations {

struct ReactionChange {
    std::string emoji{};  // the emoji added, or the one taken away
    bool added = false;
};

// One reaction per person per message: the same emoji again takes it away, another one replaces it.
class ReactionRepository {
  public:
    explicit ReactionRepository(storage::Database& db) : db_(db) {}

    ReactionChange toggle(std::int64_t message_id, std::int64_t user_id, const std::string& emoji);

  private:
    storage::Database& db_;
};

}  // namespace korvel::conversations
