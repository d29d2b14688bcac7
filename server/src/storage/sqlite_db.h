#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace korvel::storage {

class SqliteStatement;

// One SQLite connection with the settings the service relies on: WAL journal, a busy timeout and foreign
// keys.
class SqliteDb {
  public:
    explicit SqliteDb(const std::filesystem::path& file);
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;
    ~SqliteDb();

    // Runs one or more statements without parameters (schema changes, pragmas, transaction control).
    void exec(std::string_view sql);
    SqliteStatement prepare(std::string_view sql);
    sqlite3* handle() { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

class SqliteStatement {
  public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    ~SqliteStatement();

    // Parameters are numbered from 1, in the order of the "?" marks.
    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, std::string_view value);
    SqliteStatement& bind(int index, const std::string& value) {
        return bind(index, std::string_view(value));
    }
    SqliteStatement& bind(int index, const std::optional<std::int64_t>& value);
    SqliteStatement& bind(int index, const std::optional<std::string>& value);

    // True while a row is available.
    bool step();
    // Steps through a statement that returns no rows.
    void run();

    std::int64_t int64_at(int column) const;
    std::string text_at(int column) const;
    std::optional<std::int64_t> optional_int64_at(int column) const;
    std::optional<std::string> optional_text_at(int column) const;

  private:
    void check_bind(int code);

    sqlite3* db_;
    sqlite3_stmt* statement_;
};

// BEGIN IMMEDIATE .. COMMIT; rolls back when left without commit (an exception on the way).
class SqliteTransaction {
  public:
    explicit SqliteTransaction(SqliteDb& db);
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    ~SqliteTransaction();
    void commit();

  private:
    SqliteDb& db_;
    bool done_ = false;
};

}  // namespace korvel::storage
