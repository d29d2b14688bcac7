#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace korvel::storage {

class Database;

struct Migration {
    int version;
    std::string_view name;
    std::string_view sql;
};

// The files of server/migrations, in version order, compiled into the program.
const std::vector<Migration>& embedded_migrations();

// Applies, in version order, each migration not yet recorded in schema_migrations, each in its own
// transaction together with its record. Returns how many were applied.
std::size_t apply_migrations(Database& db, const std::vector<Migration>& migrations);

}  // namespace korvel::storage
