#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "storage/database.h"

namespace korvel::preferences {

// Each person's client preferences, one JSON document kept exactly as the client sent it.
class PreferencesStore {
  public:
    explicit PreferencesStore(storage::Database& db) : db_(db) {}

    std::optional<std::string> document_of(std::int64_t user_id);
    void save(std::int64_t user_id, const std::string& document, std::int64_t now_ms);

  private:
    storage::Database& db_;
};

}  // namespace korvel::preferences
