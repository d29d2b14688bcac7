#include "storage/open_database.h"

#include "storage/migrations.h"
#include "storage/sqlite_database.h"

namespace korvel::storage {

std::unique_ptr<Database> open_database(const std::filesystem::path& file, std::size_t max_connections) {
    auto database = std::make_unique<SqliteDatabase>(file, max_connections);
    apply_migrations(*database, embedded_migrations());
    return database;
}

}  // namespace korvel::storage
