/*
 * Runs the program's portable SQL on PostgreSQL through libpq. A connection turns each new SQL
 * text into a named server-side statement with "$n" parameters and remembers it under the original
 * text; the statement object handed out collects its bound values as text, sends them on the first
 * step and then walks the rows of the finished result. Transactions that write queue on one
 * advisory lock, while reads get a snapshot. The free functions translate parameters and column
 * types between the two engines' dialects.
 */
#include "storage/postgres_database.h"

#include <libpq-fe.h>

#include <charconv>
#include <optional>
#include <regex>
#include <unordered_map>
#include <vector>

#include "storage/storage_error.h"

namespace korvel::storage {
namespace {

// Any key: one lock for all writers of this database.
constexpr std::string_view kWriteLock = "SELECT pg_advisory_xact_lock(7355608)";

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// The message belongs to the connection's latest libpq call, so this has to run before another
// call on that connection.
[[noreturn]] void fail(PGconn* connection, std::string_view what) {
    throw StorageError(std::string(what) + ": " + PQerrorMessage(connection));
}

// A null result, which libpq returns when it runs out of memory or cannot send, reads as a fatal
// error and so counts as failed.
bool succeeded(const PGresult* result) {
    const auto status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// One execution of a prepared statement. It borrows the connection, which must outlive it, but
// owns its values and result, so two of them can share one server-side name.
class PostgresStatement final : public StatementBackend {
  public:
    PostgresStatement(PGconn* connection, const std::string& name, int parameters)
        : connection_(connection), name_(name), values_(static_cast<std::size_t>(parameters)) {}

    void bind_null(int index) override { slot(index).reset(); }
    void bind_int64(int index, std::int64_t value) override { slot(index) = std::to_string(value); }
    void bind_text(int index, std::string_view value) override { slot(index) = std::string(value); }

    // The first call executes and moves row_ from -1 to 0; with two rows the calls give true,
    // true, false. A command without rows gives false at once. The result is kept, so values bound
    // after the first step have no effect.
    bool step() override {
        if (!result_) execute();
        return ++row_ < PQntuples(result_.get());
    }

    bool is_null(int column) const override { return PQgetisnull(result_.get(), row_, column) != 0; }
    std::int64_t int64_at(int column) const override {
        const char* text = PQgetvalue(result_.get(), row_, column);
        // Booleans come as "t" and "f".
        if (text[0] == 't') return 1;
        if (text[0] == 'f') return 0;
        // NULL arrives as empty text, which from_chars rejects, leaving 0; is_null tells it from a
        // real zero.
        std::int64_t value = 0;
        std::from_chars(text, text + PQgetlength(result_.get(), row_, column), value);
        return value;
    }
    std::string text_at(int column) const override {
        return std::string(PQgetvalue(result_.get(), row_, column),
                           static_cast<std::size_t>(PQgetlength(result_.get(), row_, column)));
    }

  private:
    // Indexes start at 1 as in SQLite: with two parameters, 1 and 2 map to values_[0] and
    // values_[1], while 0 and 3 throw.
    std::optional<std::string>& slot(int index) {
        if (index < 1 || static_cast<std::size_t>(index) > values_.size()) {
            throw StorageError("bind failed: no parameter " + std::to_string(index));
        }
        return values_[static_cast<std::size_t>(index - 1)];
    }

    void execute() {
        std::vector<const char*> values;
        values.reserve(values_.size());
        // A null pointer sends SQL NULL, whereas an empty string sends empty text. The pointers
        // borrow from values_, which stays unchanged during the call.
        for (const auto& value : values_) values.push_back(value ? value->c_str() : nullptr);
        result_.reset(PQexecPrepared(connection_, name_.c_str(), static_cast<int>(values.size()),
                                     values.data(), nullptr, nullptr, 0));
        if (!succeeded(result_.get())) fail(connection_, "statement failed");
    }

    PGconn* connection_;
    std::string name_;
    std::vector<std::optional<std::string>> values_;
    Result result_{nullptr, &PQclear};
    int row_ = -1;
};

struct Prepared {
    std::string name;
    int parameters = 0;
};

class PostgresConnection final : public Connection {
  public:
    explicit PostgresConnection(const std::string& address) : connection_(PQconnectdb(address.c_str())) {
        if (PQstatus(connection_) != CONNECTION_OK) {
            // Copied before PQfinish frees the connection and its message; the destructor does not
            // run when a constructor throws.
            const std::string message = PQerrorMessage(connection_);
            PQfinish(connection_);
            throw StorageError("cannot connect to the database: " + message);
        }
        exec("SET client_min_messages = warning");
    }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;
    ~PostgresConnection() override { PQfinish(connection_); }

    // PQexec needs terminated text, hence the copy, and accepts several statements separated by
    // semicolons, as prepare does not.
    void exec(std::string_view sql) override {
        const std::string text(sql);
        Result result(PQexec(connection_, text.c_str()), &PQclear);
        if (!succeeded(result.get())) fail(connection_, "statement failed");
    }

    Statement prepare(std::string_view sql) override {
        auto found = prepared_.find(std::string(sql));
        if (found == prepared_.end()) {
            const auto numbered = numbered_parameters(sql);
            // Entries are never removed, so the cache size gives a name unused on this connection:
            // k0, then k1. A failed prepare stores nothing.
            Prepared statement{"k" + std::to_string(prepared_.size()), numbered.parameters};
            Result result(PQprepare(connection_, statement.name.c_str(), numbered.text.c_str(), 0, nullptr),
                          &PQclear);
            if (!succeeded(result.get())) fail(connection_, "prepare failed");
            found = prepared_.emplace(std::string(sql), std::move(statement)).first;
        }
        return Statement(
            std::make_unique<PostgresStatement>(connection_, found->second.name, found->second.parameters));
    }

  private:
    void begin(Intent intent) override {
        if (intent == Intent::read) {
            exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
            return;
        }
        // Every intent but read comes here. The lock lasts until the transaction ends, so it must
        // be taken after BEGIN; outside a transaction it would be released as soon as its SELECT
        // finished.
        exec("BEGIN");
        exec(kWriteLock);
    }
    void commit() override { exec("COMMIT"); }
    void rollback() override {
        // Idle means no transaction is open, as when BEGIN itself failed, so there is nothing to
        // undo.
        if (PQtransactionStatus(connection_) != PQTRANS_IDLE) exec("ROLLBACK");
    }

    PGconn* connection_;
    std::unordered_map<std::string, Prepared> prepared_;
};

}  // namespace

bool is_postgres_address(std::string_view database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

// Gives "a = $1 AND b = '?' AND c = $2" and a count of 2 for "a = ? AND b = '?' AND c = ?". The
// count sizes the value slots of the statement.
NumberedSql numbered_parameters(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 0;
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            out.push_back(c);
            // A doubled quote closes and at once reopens the quoted text, so 'it''s ?' passes
            // through unchanged.
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out.push_back(c);
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // Comments are copied whole, so an apostrophe in one does not open quoted text.
            // Stopping one before the newline lets the loop's increment land on it.
            const auto end = sql.find('\n', i);
            out.append(sql.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
            if (end == std::string_view::npos) break;
            i = end - 1;
        } else if (c == '?') {
            out += "$" + std::to_string(++next);
        } else {
            out.push_back(c);
        }
    }
    return {out, next};
}

std::string postgres_dialect(std::string_view sql) {
    if (sql.starts_with(kSqliteOnly)) return {};
    static const std::regex key(R"(\bINTEGER\s+PRIMARY\s+KEY(\s+AUTOINCREMENT)?\b)", std::regex::icase);
    static const std::regex integer(R"(\bINTEGER\b)", std::regex::icase);
    // Keys go first: once INTEGER had become BIGINT, the key pattern would no longer match. "id
    // INTEGER PRIMARY KEY AUTOINCREMENT, size INTEGER" becomes "id BIGINT GENERATED BY DEFAULT AS
    // IDENTITY PRIMARY KEY, size BIGINT".
    const auto keys =
        std::regex_replace(std::string(sql), key, "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    return std::regex_replace(keys, integer, "BIGINT");
}

PostgresDatabase::PostgresDatabase(std::string address, std::size_t max_connections)
    : Database(max_connections), address_(std::move(address)) {}

std::unique_ptr<Connection> PostgresDatabase::open_connection() {
    return std::make_unique<PostgresConnection>(address_);
}

}  // namespace korvel::storage
