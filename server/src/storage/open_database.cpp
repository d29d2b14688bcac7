#include "storage/open_database.h"

#include "storage/migrations.h"
#include "storage/postgres_database.h"
#include "storage/sqlite_database.h"

namespace korvel::storage {

std::unique_ptr<Database> open_database(const std::filesystem::path& file, std::size_t max_connections) {
    if (is_postgres_address(file.string())) {
        auto database = std::make_unique<PostgresDatabase>(file.string(), max_connections);
        std::vector<std::string> texts;
        for (const auto& migration : embedded_migrations()) texts.push_back(postgres_dialect(migration.sql));
        std::vector<Migration> migrations;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            migrations.push_back({embedded_migrations()[i].version, embedded_migrations()[i].name, texts[i]});
        }
        apply_migrations(*database, migrations);
        return database;
    }
    auto database = std::make_unique<SqliteDatabase>(file, max_connections);
    apply_migrations(*database, embedded_migrations());
    return database;
}

}  // namespace korvel::storage
