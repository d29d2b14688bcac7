/*
 * Wraps one SQLite connection, its prepared statements and a scoped write transaction, turning
 * SQLite error codes into StorageError. A statement comes from prepare, takes its values through
 * chained bind calls, and is then stepped row by row or run to the end. Statements and
 * transactions borrow the connection and must end before it does.
 */
#include "storage/sqlite_db.h"

#include <sqlite3.h>

#include <utility>

#include "storage/storage_error.h"

namespace korvel::storage {
namespace {

constexpr int kBusyTimeoutMs = 5000;

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw StorageError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

SqliteDb::SqliteDb(const std::filesystem::path& file) {
    // Full mutex mode makes SQLite serialise calls on this connection, though not whole
    // transactions.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails; it holds the message and
        // still has to be closed, in that order.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StorageError("cannot open database " + file.string() + ": " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    exec("PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;");
}

// sqlite3_close refuses while a statement is unfinalised, so statements have to be destroyed
// first.
SqliteDb::~SqliteDb() { sqlite3_close(db_); }

void SqliteDb::exec(std::string_view sql) {
    const std::string text(sql);
    char* error = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw StorageError("statement failed: " + message);
    }
}

// Compiles just the first statement in the text; use exec for several.
SqliteStatement SqliteDb::prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        fail(db_, "prepare failed");
    }
    return SqliteStatement(db_, statement);
}

// The source is left with a null statement, which its destructor can finalise without effect.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), statement_(std::exchange(other.statement_, nullptr)) {}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::check_bind(int code) {
    if (code != SQLITE_OK) fail(db_, "bind failed");
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    check_bind(sqlite3_bind_int64(statement_, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before step.
    check_bind(
        sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::optional<std::int64_t>& value) {
    if (value) return bind(index, *value);
    check_bind(sqlite3_bind_null(statement_, index));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::optional<std::string>& value) {
    // The explicit view selects the text overload rather than this one again.
    if (value) return bind(index, std::string_view(*value));
    check_bind(sqlite3_bind_null(statement_, index));
    return *this;
}

bool SqliteStatement::step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    fail(db_, "step failed");
}

// Discards rows, so a statement that returns some still runs to completion.
void SqliteStatement::run() {
    while (step()) {
    }
}

// NULL reads as 0 here; optional_int64_at keeps the two apart.
std::int64_t SqliteStatement::int64_at(int column) const { return sqlite3_column_int64(statement_, column); }

std::string SqliteStatement::text_at(int column) const {
    // The text is fetched before its length because the fetch may convert the value and so change
    // the byte count.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (!text) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

std::optional<std::int64_t> SqliteStatement::optional_int64_at(int column) const {
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
    return int64_at(column);
}

std::optional<std::string> SqliteStatement::optional_text_at(int column) const {
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
    return text_at(column);
}

// Takes the write lock at the start, waiting up to 5 seconds, so a read followed by a write cannot
// find another writer in between.
SqliteTransaction::SqliteTransaction(SqliteDb& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

SqliteTransaction::~SqliteTransaction() {
    if (done_) return;
    try {
        db_.exec("ROLLBACK");
    } catch (const StorageError&) {
        // The transaction is already gone (SQLite rolls back by itself on some errors).
    }
}

void SqliteTransaction::commit() {
    db_.exec("COMMIT");
    // Set after COMMIT succeeds; if it throws, the destructor still tries to roll back.
    done_ = true;
}

}  // namespace korvel::storage
