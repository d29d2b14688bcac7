#include "storage/sqlite_database.h"

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "storage/storage_error.h"

namespace korvel::storage {
namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr auto kCheckpointInterval = std::chrono::milliseconds(500);
// Statements kept prepared per connection; the service's queries are a fixed set, so this is never reached
// unless something builds SQL text per call.
constexpr std::size_t kCachedStatements = 512;

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw StorageError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

class SqliteStatement final : public StatementBackend {
  public:
    // `in_use` is the cache's mark of a kept statement, which is reset instead of finalised.
    SqliteStatement(sqlite3* db, sqlite3_stmt* statement, bool* in_use)
        : db_(db), statement_(statement), in_use_(in_use) {}
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement() override {
        if (!in_use_) {
            sqlite3_finalize(statement_);
            return;
        }
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        *in_use_ = false;
    }

    void bind_null(int index) override { check_bind(sqlite3_bind_null(statement_, index)); }
    void bind_int64(int index, std::int64_t value) override {
        check_bind(sqlite3_bind_int64(statement_, index, value));
    }
    void bind_text(int index, std::string_view value) override {
        check_bind(sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                                       SQLITE_UTF8));
    }

    bool step() override {
        const int code = sqlite3_step(statement_);
        if (code == SQLITE_ROW) return true;
        if (code == SQLITE_DONE) return false;
        fail(db_, "step failed");
    }

    bool is_null(int column) const override { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    std::int64_t int64_at(int column) const override { return sqlite3_column_int64(statement_, column); }
    std::string text_at(int column) const override {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        if (!text) return {};
        return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
    }

  private:
    void check_bind(int code) {
        if (code != SQLITE_OK) fail(db_, "bind failed");
    }

    sqlite3* db_;
    sqlite3_stmt* statement_;
    bool* in_use_;
};

struct CachedStatement {
    sqlite3_stmt* statement = nullptr;
    bool in_use = false;
};

class SqliteConnection final : public Connection {
  public:
    // `writers` is held from the start of a write transaction to its end.
    SqliteConnection(const std::filesystem::path& file, std::mutex& writers) : writers_(writers) {
        // One thread at a time uses a pooled connection, so SQLite's own locking is not needed.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StorageError("cannot open database " + file.string() + ": " + message);
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        try {
            exec(
                "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;"
                " PRAGMA wal_autocheckpoint = 0;");
        } catch (...) {
            sqlite3_close(db_);
            throw;
        }
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    ~SqliteConnection() override {
        for (auto& [sql, cached] : cache_) sqlite3_finalize(cached.statement);
        sqlite3_close(db_);
    }

    void exec(std::string_view sql) override {
        const std::string text(sql);
        char* error = nullptr;
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            throw StorageError("statement failed: " + message);
        }
    }

    Statement prepare(std::string_view sql) override {
        std::string key(sql);
        auto found = cache_.find(key);
        if (found != cache_.end() && !found->second.in_use) return kept(found->second);
        // The same text already running (a nested query) gets a statement of its own.
        const bool keep = found == cache_.end() && cache_.size() < kCachedStatements;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                               keep ? SQLITE_PREPARE_PERSISTENT : 0, &statement, nullptr) != SQLITE_OK) {
            fail(db_, "prepare failed");
        }
        if (!keep) return Statement(std::make_unique<SqliteStatement>(db_, statement, nullptr));
        return kept(cache_.emplace(std::move(key), CachedStatement{statement, false}).first->second);
    }

  private:
    // The service's own writers queue here instead of in SQLite's busy handler, which sleeps for up to 100 ms
    // at a time however soon the lock is free again; other processes on the file still meet that handler.
    void begin(Intent intent) override {
        if (intent == Intent::read) return exec("BEGIN");
        writing_ = std::unique_lock(writers_);
        try {
            // The pragma is ignored inside a transaction, so it goes first.
            if (intent == Intent::schema) exec("PRAGMA foreign_keys = OFF");
            schema_ = intent == Intent::schema;
            exec("BEGIN IMMEDIATE");
        } catch (...) {
            restore_foreign_keys();
            writing_.unlock();
            throw;
        }
    }
    void commit() override {
        if (schema_ && prepare("PRAGMA foreign_key_check").step())
            throw StorageError("schema change leaves rows whose foreign key points nowhere");
        exec("COMMIT");
        restore_foreign_keys();
        if (writing_.owns_lock()) writing_.unlock();
    }
    void rollback() override {
        const auto writing = std::move(writing_);  // let go however the rollback ends
        // SQLite ends the transaction by itself after some errors; then there is nothing to roll back.
        if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
        restore_foreign_keys();
    }
    void restore_foreign_keys() {
        if (std::exchange(schema_, false)) exec("PRAGMA foreign_keys = ON");
    }

    Statement kept(CachedStatement& cached) {
        cached.in_use = true;
        return Statement(std::make_unique<SqliteStatement>(db_, cached.statement, &cached.in_use));
    }

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, CachedStatement> cache_;
    std::mutex& writers_;
    std::unique_lock<std::mutex> writing_;
    bool schema_ = false;
};

}  // namespace

SqliteDatabase::SqliteDatabase(std::filesystem::path file, std::size_t max_connections)
    : Database(max_connections),
      file_(std::move(file)),
      checkpointer_([this](const std::stop_token& stop) { checkpoint_until(stop); }) {}

void SqliteDatabase::checkpoint_until(const std::stop_token& stop) {
    std::mutex mutex;
    std::condition_variable_any stopped;
    std::unique_ptr<SqliteConnection> connection;
    bool failing = false;
    std::unique_lock lock(mutex);
    while (!stopped.wait_for(lock, stop, kCheckpointInterval, [] { return false; }) &&
           !stop.stop_requested()) {
        try {
            if (!connection) connection = std::make_unique<SqliteConnection>(file_, writers_);
            // Passive: copies what no reader still needs, and never waits for a reader or the writer.
            connection->exec("PRAGMA wal_checkpoint(PASSIVE)");
            failing = false;
        } catch (const std::exception& failure) {
            if (!std::exchange(failing, true)) spdlog::warn("database checkpoint failed: {}", failure.what());
            connection.reset();
        }
    }
}

std::unique_ptr<Connection> SqliteDatabase::open_connection() {
    return std::make_unique<SqliteConnection>(file_, writers_);
}

}  // namespace korvel::storage
