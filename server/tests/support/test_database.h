#pragma once

#include <memory>

#include "storage/open_database.h"
#include "support/temp_dir.h"

namespace korvel::testing {

// A fresh database with the service's schema, in a folder of its own that goes with it.
class TestDatabase {
  public:
    TestDatabase() : database_(storage::open_database(dir_.path() / "k.db", 4)) {}

    storage::Database& operator*() { return *database_; }
    const std::filesystem::path& folder() const { return dir_.path(); }

  private:
    TempDir dir_;
    std::unique_ptr<storage::Database> database_;
};

}  // namespace korvel::testing
