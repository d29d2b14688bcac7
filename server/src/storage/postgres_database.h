#pragma once

#include <string>

#include "storage/database.h"

namespace korvel::storage {

// The database on a PostgreSQL server, for a service that runs on several machines. Statements are the same
// portable SQL as on SQLite ("?" parameters become "$n"), prepared once per connection. Writing transactions
// take one database-wide lock, so writers run one after another as they do on SQLite and a repository's
// read-then-write logic holds on either; readers see one snapshot and never wait.
class PostgresDatabase final : public Database {
  public:
    // `address`: a libpq connection string or "postgresql://" URL.
    PostgresDatabase(std::string address, std::size_t max_connections);

    Engine engine() const override { return Engine::postgres; }

  protected:
    std::unique_ptr<Connection> open_connection() override;

  private:
    std::string address_;
};

struct NumberedSql {
    std::string text;
    int parameters = 0;
};
// "?" marks outside quoted text and comments numbered as "$1", "$2"...
NumberedSql numbered_parameters(std::string_view sql);

// Whether the database setting names a PostgreSQL server rather than a file.
bool is_postgres_address(std::string_view database);

// A migration that starts with this line changes what only SQLite needs changed (PostgreSQL's generated keys
// already never reuse a value); PostgreSQL records it without running anything.
inline constexpr std::string_view kSqliteOnly = "-- Only SQLite needs this change.";

// The migrations' SQL as PostgreSQL needs it: integer keys are 64-bit and generated (never reused, so
// AUTOINCREMENT has nothing to add).
std::string postgres_dialect(std::string_view sql);

}  // namespace korvel::storage
