#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"

namespace korvel::conversations {

struct ScheduledEntry {
    std::int64_t id = 0;
    std::int64_t user_id = 0;
    std::int64_t conversation_id = 0;
    std::string text{};
    std::vector<std::int64_t> mention_ids{};
    std::int64_t scheduled_at = 0;
    std::string status{};
};

enum class CancelOutcome { cancelled, not_found, not_pending };

inline constexpr std::string_view kScheduledPending = "pending";
inline constexpr std::string_view kScheduledSent = "enviada";
inline constexpr std::string_view kScheduledCancelled = "cancelada";
inline constexpr std::string_view kScheduledFailed = "falhou";

// Messages people asked to be sent later.
class ScheduledRepository {
  public:
    explicit ScheduledRepository(storage::Database& db) : db_(db) {}

    std::int64_t create(const ScheduledEntry& entry);
    // The person's own, soonest first.
    std::vector<ScheduledEntry> of_user(std::int64_t user_id, std::size_t limit);
    CancelOutcome cancel(std::int64_t id, std::int64_t user_id);
    // Pending entries due at `now`; call inside the write that sends them, so each goes out once.
    std::vector<ScheduledEntry> due(std::int64_t now, std::size_t limit);
    void finish(std::int64_t id, std::string_view status, std::optional<std::int64_t> message_id);
    // When the next pending entry is due.
    std::optional<std::int64_t> next_due();

  private:
    storage::Database& db_;
};

}  // namespace korvel::conversations
