#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"

namespace korvel::accounts {

// One thing an administrator did to a person's account.
struct AuditEntry {
    std::optional<std::int64_t> actor_id;  // none once the administrator's account is gone
    std::string actor_email;
    std::optional<std::int64_t> subject_id;
    std::string subject_email;
    std::string action;  // e.g. "second_factor.reset"
    std::int64_t created_at = 0;
};

// The record of administrators' actions on accounts: who did what to whose account, and when. Calls block
// (storage).
class AccountAudit {
  public:
    explicit AccountAudit(storage::Database& db) : db_(db) {}

    // Runs `change` and records `entry` in one transaction, so nothing is done unrecorded.
    void record(const AuditEntry& entry, const std::function<void()>& change);
    // What was done to the person's account, oldest first.
    std::vector<AuditEntry> about(std::int64_t subject_id);

  private:
    storage::Database& db_;
};

}  // namespace korvel::accounts
