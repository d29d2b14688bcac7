#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace korvel::storage {

class Database;

struct Migration {
    int version;
    std::string_view name;
    // For both engines; PostgreSQL reads it through postgres_dialect.
    std::string_view sql;
    // The module whose sequence it belongs to (src/modules/<module>/migrations/). Empty for the base sequence
    // of server/migrations, which is frozen: later changes go into the sequence of the module they concern.
    std::string_view module{};
    // A change each engine makes its own way: each engine's text as written (empty: nothing to do on that
    // engine), instead of `sql`.
    bool per_engine = false;
    std::string_view sqlite_sql{};
    std::string_view postgres_sql{};
};

// The files of server/migrations, in version order, compiled into the program.
const std::vector<Migration>& embedded_migrations();
// The files of each module's migrations folder, module by module in the order of the module list.
const std::vector<Migration>& embedded_module_migrations();

// Applies each migration not yet recorded, each in its own transaction together with its record: the base
// sequence first (recorded in schema_migrations by version), then the module sequences in the order their
// modules first appear in `migrations` (recorded in module_migrations by module and version), each in version
// order. Returns how many were applied.
std::size_t apply_migrations(Database& db, const std::vector<Migration>& migrations);

// The base sequence, then every module's: what a database of this program is opened with.
std::size_t migrate(Database& db);

}  // namespace korvel::storage
