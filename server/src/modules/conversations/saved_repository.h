#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/database.h"

namespace korvel::conversations {

struct SavedEntry {
    std::int64_t message_id = 0;
    std::string text{};
    std::int64_t ts = 0;
    std::int64_t conversation_id = 0;
    std::string author_name{};
};

// The messages each person kept for later, and the reports people made of messages.
class SavedRepository {
  public:
    explicit SavedRepository(storage::Database& db) : db_(db) {}

    void set_saved(std::int64_t user_id, std::int64_t message_id, bool saved);
    // The saved messages still readable by the person (member, not deleted), most recently saved first.
    std::vector<SavedEntry> saved_of(std::int64_t user_id, std::size_t limit);
    void add_report(std::int64_t message_id, std::int64_t reporter_id, const std::string& reason,
                    const std::string& details, const std::string& text);

  private:
    storage::Database& db_;
};

}  // namespace korvel::conversations
