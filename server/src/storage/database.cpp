/*
 * Carries out statements, transactions and the connection pool behind them. An outermost scope
 * takes a connection from the pool and begins a transaction; scopes opened within it on the same
 * thread and database borrow that connection. When the outermost scope ends, it rolls back unless
 * committed, returns the connection and then runs the work queued for after the commit. Scopes
 * must end in the reverse order of their opening, because they form a per-thread stack.
 */
#include "storage/database.h"

#include <spdlog/spdlog.h>

#include <stdexcept>

namespace korvel::storage {
namespace {

// Top of this thread's stack of open scopes, linked through outer_; scopes of different databases
// may be mixed in it.
thread_local TransactionScope* innermost_scope = nullptr;

// Called from a destructor among others, so nothing may escape; noexcept would turn an escaping
// exception into the end of the program.
void run_after_commit(const std::function<void()>& work) noexcept {
    try {
        work();
    } catch (const std::exception& failure) {
        spdlog::error("work after a commit failed: {}", failure.what());
    } catch (...) {
        spdlog::error("work after a commit failed");
    }
}

}  // namespace

Statement& Statement::bind(int index, std::int64_t value) {
    backend_->bind_int64(index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
    backend_->bind_text(index, value);
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::int64_t>& value) {
    if (value) return bind(index, *value);
    backend_->bind_null(index);
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& value) {
    if (value) return bind(index, std::string_view(*value));
    backend_->bind_null(index);
    return *this;
}

void Statement::run() {
    while (step()) {
    }
}

bool Statement::found() {
    return first([](const Statement&) { return true; }).has_value();
}

std::int64_t Statement::single_int64() {
    auto value = first_int64();
    if (!value) throw std::logic_error("a statement expected to return a row returned none");
    return *value;
}

std::optional<std::int64_t> Statement::first_int64() {
    return first([](const Statement& row) { return row.int64_at(0); });
}

std::vector<std::int64_t> Statement::int64_column() {
    return rows([](const Statement& row) { return row.int64_at(0); });
}

std::vector<std::string> Statement::text_column() {
    return rows([](const Statement& row) { return row.text_at(0); });
}

std::optional<std::int64_t> Statement::optional_int64_at(int column) const {
    if (backend_->is_null(column)) return std::nullopt;
    return int64_at(column);
}

std::optional<std::string> Statement::optional_text_at(int column) const {
    if (backend_->is_null(column)) return std::nullopt;
    return text_at(column);
}

TransactionScope::TransactionScope(Database& database, Intent intent) : database_(database), intent_(intent) {
    for (auto* scope = innermost_scope; scope; scope = scope->outer_) {
        if (&scope->database_ != &database) continue;
        if (intent == Intent::schema) throw std::logic_error("a schema change cannot join a transaction");
        if (intent == Intent::write && scope->intent_ == Intent::read) {
            throw std::logic_error("a write cannot join a read transaction");
        }
        // A joined scope takes the intent of the one it joins: in write, read, write the middle
        // scope counts as write, so the innermost is allowed.
        intent_ = scope->intent_;
        connection_ = scope->connection_;
        outermost_ = scope->outermost_;
        break;
    }
    if (!connection_) {
        owned_ = database.acquire();
        try {
            owned_->begin(intent);
        } catch (...) {
            // No destructor runs for a constructor that throws, so the connection is given back
            // here, and as not reusable, which frees its slot in the pool.
            database.release(std::move(owned_), false);
            throw;
        }
        connection_ = owned_.get();
    }
    outer_ = innermost_scope;
    innermost_scope = this;
}

TransactionScope::~TransactionScope() {
    innermost_scope = outer_;
    if (!owned_) return;
    bool reusable = true;
    if (!committed_) {
        try {
            owned_->rollback();
        } catch (...) {
            reusable = false;
        }
    }
    database_.release(std::move(owned_), reusable);
    if (!committed_) return;
    // Moved out first: work run here that queues more runs it at once, as no scope is open any more.
    const auto queued = std::move(after_commit_);
    for (const auto& work : queued) run_after_commit(work);
}

// In a joined scope this only sets its own flag. If the commit throws, the flag stays false and
// the destructor rolls back.
void TransactionScope::commit() {
    if (owned_) owned_->commit();
    committed_ = true;
}

void Database::after_commit(std::function<void()> work) {
    for (auto* scope = innermost_scope; scope; scope = scope->outer_) {
        if (&scope->database_ != this) continue;
        scope->outermost_->after_commit_.push_back(std::move(work));
        return;
    }
    run_after_commit(work);
}

std::unique_ptr<Connection> Database::acquire() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return !idle_.empty() || open_ < max_connections_; });
    if (!idle_.empty()) {
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        return connection;
    }
    // The slot is counted before the lock is let go, so that others cannot exceed the limit during
    // a slow opening; a failed opening gives it back and wakes a waiter.
    ++open_;
    lock.unlock();
    try {
        return open_connection();
    } catch (...) {
        lock.lock();
        --open_;
        available_.notify_one();
        throw;
    }
}

void Database::release(std::unique_ptr<Connection> connection, bool reusable) {
    {
        std::lock_guard lock(mutex_);
        if (reusable) {
            idle_.push_back(std::move(connection));
        } else {
            // The connection itself is closed when the parameter is destroyed, after the lock is
            // released.
            --open_;
        }
    }
    available_.notify_one();
}

}  // namespace korvel::storage
