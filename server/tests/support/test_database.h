#pragma once

#include <memory>
#include <string>

#include "storage/database.h"
#include "support/temp_dir.h"

namespace korvel::testing {

// A fresh database with the service's schema: a SQLite file in a folder of its own, or, when
// KORVEL_TEST_POSTGRES names a PostgreSQL server ("postgresql://user@host:port"), a new database on it that
// is dropped again at the end.
class TestDatabase {
  public:
    TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    ~TestDatabase();

    storage::Database& operator*() { return *database_; }
    const std::filesystem::path& folder() const { return dir_.path(); }

  private:
    TempDir dir_;
    std::string server_;  // empty for SQLite
    std::string name_;
    std::unique_ptr<storage::Database> database_;
};

}  // namespace korvel::testing
