#include "storage/migrations.h"

#include <algorithm>
#include <string>

#include "storage/database.h"
#include "util/clock.h"

namespace korvel::storage {

std::size_t apply_migrations(Database& db, const std::vector<Migration>& migrations) {
    db.write([](Connection& connection) {
        connection.exec(
            "CREATE TABLE IF NOT EXISTS schema_migrations ("
            " version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at BIGINT NOT NULL)");
    });

    std::vector<const Migration*> ordered;
    for (const auto& migration : migrations) ordered.push_back(&migration);
    std::sort(ordered.begin(), ordered.end(), [](auto* a, auto* b) { return a->version < b->version; });

    std::size_t applied = 0;
    for (const auto* migration : ordered) {
        const bool fresh = db.change_schema([migration](Connection& connection) {
            auto known = connection.prepare("SELECT 1 FROM schema_migrations WHERE version = ?");
            if (known.bind(1, std::int64_t{migration->version}).step()) return false;
            if (!migration->sql.empty()) connection.exec(migration->sql);
            connection.prepare("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)")
                .bind(1, std::int64_t{migration->version})
                .bind(2, migration->name)
                .bind(3, now_ms())
                .run();
            return true;
        });
        if (fresh) ++applied;
    }
    return applied;
}

}  // namespace korvel::storage
