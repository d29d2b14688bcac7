/*
 * Runs a change to an account and its audit row inside one database write, and reads those rows
 * back for one person. The change goes first, so if it throws, the insert is never reached and the
 * exception leaves the write callback.
 */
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
            .bind_all(entry.actor_id, entry.actor_email, entry.subject_id, entry.subject_email, entry.action,
                      entry.created_at)
            .run();
    });
}

// Rows with the same created_at fall back to id, which keeps their order stable between calls.
std::vector<AuditEntry> AccountAudit::about(std::int64_t subject_id) {
    return db_.read([&](storage::Connection& connection) {
        return connection
            .prepare(
                "SELECT actor_id, actor_email, subject_id, subject_email, action, created_at FROM "
                "account_audit"
                " WHERE subject_id = ? ORDER BY created_at, id")
            .bind(1, subject_id)
            .rows([](const storage::Statement& row) {
                // Column numbers follow the SELECT list from 0, so both must change together.
                return AuditEntry{row.optional_int64_at(0), row.text_at(1), row.optional_int64_at(2),
                                  row.text_at(3),           row.text_at(4), row.int64_at(5)};
            });
    });
}

}  // namespace korvel::accounts
