#include "modules/accounts/account_audit.h"

namespace korvel::accounts {

void AccountAudit::record(const AuditEntry& entry, const std::function<void()>& change) {
    db_.write([&](storage::Connection& connection) {
        change();
        connection
            .prepare(
                "INSERT INTO account_audit (actor_id, actor_email, subject_id, subject_email, action, "
                "created_at)"
                " VALUES (?, ?, ?, ?, ?, ?)")
            .bind(1, entry.actor_id)
            .bind(2, entry.actor_email)
            .bind(3, entry.subject_id)
            .bind(4, entry.subject_email)
            .bind(5, entry.action)
            .bind(6, entry.created_at)
            .run();
    });
}

std::vector<AuditEntry> AccountAudit::about(std::int64_t subject_id) {
    return db_.read([&](storage::Connection& connection) {
        auto query = connection.prepare(
            "SELECT actor_id, actor_email, subject_id, subject_email, action, created_at FROM account_audit"
            " WHERE subject_id = ? ORDER BY created_at, id");
        query.bind(1, subject_id);
        std::vector<AuditEntry> entries;
        while (query.step()) {
            entries.push_back({query.optional_int64_at(0), query.text_at(1), query.optional_int64_at(2),
                               query.text_at(3), query.text_at(4), query.int64_at(5)});
        }
        return entries;
    });
}

}  // namespace korvel::accounts
