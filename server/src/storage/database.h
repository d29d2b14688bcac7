#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvel::storage {

// What a database engine does with one prepared statement; `Statement` is what repositories hold.
class StatementBackend {
  public:
    virtual ~StatementBackend() = default;
    virtual void bind_null(int index) = 0;
    virtual void bind_int64(int index, std::int64_t value) = 0;
    virtual void bind_text(int index, std::string_view value) = 0;
    virtual bool step() = 0;
    virtual bool is_null(int column) const = 0;
    virtual std::int64_t int64_at(int column) const = 0;
    virtual std::string text_at(int column) const = 0;
};

// A prepared statement. Parameters are "?" marks, numbered from 1 in their order; columns from 0.
class Statement {
  public:
    explicit Statement(std::unique_ptr<StatementBackend> backend) : backend_(std::move(backend)) {}

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const std::optional<std::int64_t>& value);
    Statement& bind(int index, const std::optional<std::string>& value);

    // Binds `values` to the marks 1, 2, ... in their order.
    template <class... Values>
    Statement& bind_all(const Values&... values) {
        int index = 0;
        (bind(++index, values), ...);
        return *this;
    }

    // True while a row is available.
    bool step() { return backend_->step(); }
    // Steps through a statement that returns no rows (or whose rows are not wanted).
    void run();
    // Steps through every row, each made into a value by `row(statement)`, in order.
    template <class Row>
    std::vector<std::invoke_result_t<Row&, const Statement&>> rows(Row&& row) {
        std::vector<std::invoke_result_t<Row&, const Statement&>> values;
        while (step()) values.push_back(row(std::as_const(*this)));
        return values;
    }
    // The first row made into a value by `row(statement)`, none when there is no row. The statement is
    // stepped to its end, so a write returning what it changed completes.
    template <class Row>
    std::optional<std::invoke_result_t<Row&, const Statement&>> first(Row&& row) {
        if (!step()) return std::nullopt;
        std::optional<std::invoke_result_t<Row&, const Statement&>> value(row(std::as_const(*this)));
        run();
        return value;
    }
    // Whether it returns any row (a lookup, a write that found what it changes), stepped to its end.
    bool found();
    // The first column of its one row: an id an insert returns, a count. No row is a broken statement.
    std::int64_t single_int64();
    // The first column of the first row, when there is one.
    std::optional<std::int64_t> first_int64();
    // The first column of every row (ids, keys).
    std::vector<std::int64_t> int64_column();
    std::vector<std::string> text_column();

    std::int64_t int64_at(int column) const { return backend_->int64_at(column); }
    std::string text_at(int column) const { return backend_->text_at(column); }
    std::optional<std::int64_t> optional_int64_at(int column) const;
    std::optional<std::string> optional_text_at(int column) const;

  private:
    std::unique_ptr<StatementBackend> backend_;
};

// `schema`: a write that changes the schema. SQLite enforces no foreign key inside it (rebuilding a parent
// table drops it, which would otherwise cascade to its children) and checks them all before it commits.
enum class Intent { read, write, schema };

// One connection of the pool. Repositories get it inside `Database::read` or `Database::write`.
class Connection {
  public:
    virtual ~Connection() = default;
    // Runs statements without parameters (schema changes).
    virtual void exec(std::string_view sql) = 0;
    virtual Statement prepare(std::string_view sql) = 0;

  private:
    friend class TransactionScope;
    virtual void begin(Intent intent) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

class Database;

// A transaction on a pooled connection, or a part of the one this thread already has open on the same
// database: nested scopes join the outermost, which alone commits. Work inside a scope runs on one thread and
// never suspends (it runs on the blocking pool), so "the current transaction" is per thread.
class TransactionScope {
  public:
    TransactionScope(Database& database, Intent intent);
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;
    // Rolls back an outermost scope left without commit (an exception on the way).
    ~TransactionScope();

    Connection& connection() { return *connection_; }
    void commit();

  private:
    friend class Database;

    Database& database_;
    Intent intent_;
    std::unique_ptr<Connection> owned_;  // only in the outermost scope
    Connection* connection_ = nullptr;
    TransactionScope* outer_ = nullptr;
    TransactionScope* outermost_ = this;  // the scope that commits, where work waits for its commit
    bool committed_ = false;
    std::vector<std::function<void()>> after_commit_;
};

// Which engine stores the data. Nearly all SQL is the same on both; features an engine does in its own way
// (full-text search) pick their implementation by it.
enum class Engine { sqlite, postgres };

// The service's database: a bounded pool of connections and the transactions repositories run in. An engine
// implements `open_connection`; repositories and their callers see only this class.
class Database {
  public:
    explicit Database(std::size_t max_connections) : max_connections_(max_connections) {}
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    virtual ~Database() = default;

    virtual Engine engine() const = 0;

    // Runs `work(Connection&)` in a transaction that may write, committed when `work` returns and rolled back
    // when it throws. Called inside another scope on this database, it joins that transaction.
    template <class Work>
    std::invoke_result_t<Work&, Connection&> write(Work&& work) {
        return run(Intent::write, work);
    }
    // Runs an insert that answers its row's id ("... RETURNING id"), with `values` bound in order, in a write
    // (joining the one this thread has open on this database); answers the id.
    template <class... Values>
    std::int64_t insert(std::string_view sql, const Values&... values) {
        return write([&](Connection& connection) {
            return connection.prepare(sql).bind_all(values...).single_int64();
        });
    }
    // A write that changes the schema (migrations); it cannot be nested inside another scope.
    template <class Work>
    std::invoke_result_t<Work&, Connection&> change_schema(Work&& work) {
        return run(Intent::schema, work);
    }
    // The same for reading: one consistent view of the data. A write cannot be nested inside a read.
    template <class Work>
    std::invoke_result_t<Work&, Connection&> read(Work&& work) {
        return run(Intent::read, work);
    }

    // Runs `work` once the transaction this thread has open on this database commits (its outermost scope,
    // after the connection is back in the pool), in the order queued; drops it when the transaction rolls
    // back; runs it at once when none is open. A nested scope that throws undoes nothing by itself, so what
    // it queued waits for the outermost one too. `work` that throws is logged and does not stop the rest:
    // what follows a commit must not undo or hide it.
    void after_commit(std::function<void()> work);

  protected:
    virtual std::unique_ptr<Connection> open_connection() = 0;

  private:
    friend class TransactionScope;

    template <class Work>
    std::invoke_result_t<Work&, Connection&> run(Intent intent, Work& work) {
        TransactionScope scope(*this, intent);
        if constexpr (std::is_void_v<std::invoke_result_t<Work&, Connection&>>) {
            work(scope.connection());
            scope.commit();
        } else {
            auto result = work(scope.connection());
            scope.commit();
            return result;
        }
    }

    // Waits while every connection is in use.
    std::unique_ptr<Connection> acquire();
    // A connection whose state is unknown (a failed rollback) is closed instead of reused.
    void release(std::unique_ptr<Connection> connection, bool reusable);

    const std::size_t max_connections_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t open_ = 0;
};

}  // namespace korvel::storage
