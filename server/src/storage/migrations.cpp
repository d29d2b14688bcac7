/*
 * Brings a database's schema up to date by running the migrations it has not recorded yet. Two
 * tables remember what ran, one for the base sequence and one for the modules. Each migration has
 * its own transaction, so a failure undoes that one, keeps those before it and stops the run; a
 * later run carries on from there.
 */
#include "storage/migrations.h"

#include <algorithm>
#include <string>

#include "storage/database.h"
#include "storage/postgres_database.h"
#include "util/clock.h"

namespace korvel::storage {
namespace {

std::string migration_text(const Migration& migration, Engine engine) {
    if (migration.per_engine) {
        return std::string(engine == Engine::postgres ? migration.postgres_sql : migration.sqlite_sql);
    }
    return engine == Engine::postgres ? postgres_dialect(migration.sql) : std::string(migration.sql);
}

// The base sequence, then each module's in the order the modules first appear; each by version.
std::vector<const Migration*> in_application_order(const std::vector<Migration>& migrations) {
    // The empty name marks the base sequence and is put in first, so it leads even when the list
    // starts with a module.
    std::vector<std::string_view> modules{std::string_view{}};
    for (const auto& migration : migrations) {
        if (std::find(modules.begin(), modules.end(), migration.module) == modules.end()) {
            modules.push_back(migration.module);
        }
    }
    std::vector<const Migration*> ordered;
    for (const auto module : modules) {
        const auto first = ordered.size();
        for (const auto& migration : migrations) {
            if (migration.module == module) ordered.push_back(&migration);
        }
        // Only the part added for this module is sorted: chat 2, base 1, chat 1 becomes base 1,
        // chat 1, chat 2.
        std::stable_sort(ordered.begin() + static_cast<std::ptrdiff_t>(first), ordered.end(),
                         [](auto* a, auto* b) { return a->version < b->version; });
    }
    return ordered;
}

// Modules number their versions apart from each other, so theirs are looked up with the module
// name. A version must be unique within its sequence: a second one would count as recorded and be
// skipped.
bool is_recorded(Connection& connection, const Migration& migration) {
    if (migration.module.empty()) {
        return connection.prepare("SELECT 1 FROM schema_migrations WHERE version = ?")
            .bind(1, std::int64_t{migration.version})
            .step();
    }
    return connection.prepare("SELECT 1 FROM module_migrations WHERE module = ? AND version = ?")
        .bind(1, migration.module)
        .bind(2, std::int64_t{migration.version})
        .step();
}

// Has to write to the same table is_recorded() reads, or the migration would run again next time.
void record(Connection& connection, const Migration& migration) {
    if (migration.module.empty()) {
        connection.prepare("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)")
            .bind(1, std::int64_t{migration.version})
            .bind(2, migration.name)
            .bind(3, now_ms())
            .run();
        return;
    }
    connection
        .prepare("INSERT INTO module_migrations (module, version, name, applied_at) VALUES (?, ?, ?, ?)")
        .bind(1, migration.module)
        .bind(2, std::int64_t{migration.version})
        .bind(3, migration.name)
        .bind(4, now_ms())
        .run();
}

}  // namespace

std::size_t apply_migrations(Database& db, const std::vector<Migration>& migrations) {
    db.write([](Connection& connection) {
        connection.exec(
            "CREATE TABLE IF NOT EXISTS schema_migrations ("
            " version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at BIGINT NOT NULL)");
        connection.exec(
            "CREATE TABLE IF NOT EXISTS module_migrations ("
            " module TEXT NOT NULL, version INTEGER NOT NULL, name TEXT NOT NULL, applied_at BIGINT NOT NULL,"
            " PRIMARY KEY (module, version))");
    });

    std::size_t applied = 0;
    for (const auto* migration : in_application_order(migrations)) {
        const auto sql = migration_text(*migration, db.engine());
        // The check, the SQL and the record share one transaction, so changes and their record are
        // kept or undone together.
        const bool fresh = db.change_schema([migration, &sql](Connection& connection) {
            if (is_recorded(connection, *migration)) return false;
            // With no SQL for this engine the migration is still recorded and counted.
            if (!sql.empty()) connection.exec(sql);
            record(connection, *migration);
            return true;
        });
        if (fresh) ++applied;
    }
    return applied;
}

std::size_t migrate(Database& db) {
    return apply_migrations(db, embedded_migrations()) + apply_migrations(db, embedded_module_migrations());
}

}  // namespace korvel::storage
