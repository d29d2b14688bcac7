/*
 * Chooses the engine by the form of the configured path and brings the schema up to date before
 * handing over ownership, so an exception from migrate destroys the database and reaches the
 * caller.
 */
#include "storage/open_database.h"

#include "storage/migrations.h"
#include "storage/postgres_database.h"
#include "storage/sqlite_database.h"

namespace korvel::storage {

std::unique_ptr<Database> open_database(const std::filesystem::path& file, std::size_t max_connections) {
    std::unique_ptr<Database> database;
    if (is_postgres_address(file.string())) {
        database = std::make_unique<PostgresDatabase>(file.string(), max_connections);
    } else {
        database = std::make_unique<SqliteDatabase>(file, max_connections);
    }
    migrate(*database);
    return database;
}

}  // namespace korvel::storage
