#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "storage/database.h"

namespace korvel::storage {

// Opens the service's database and brings its schema up to date, before any repository uses it: a PostgreSQL
// server when `file` is a "postgresql://" address, else the SQLite file.
std::unique_ptr<Database> open_database(const std::filesystem::path& file, std::size_t max_connections);

}  // namespace korvel::storage
