/*
 * Tests the storage layer from two sides. The scope tests run on a fake engine that executes no
 * SQL and counts begins, commits, rollbacks and opened connections, which makes joining, rollback,
 * pooling and after-commit work visible as numbers. The later tests use SQLite files in a
 * temporary directory, or the shared test database, for behaviour that needs real rows. The last
 * ones compare the text that portable SQL is turned into for PostgreSQL. Throughout, a nested
 * scope on the same thread joins the transaction already open on that database, and the outermost
 * one decides its fate.
 */
#include "storage/database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "modules/accounts/sql_account_store.h"
#include "modules/conversations/sql_conversation_store.h"
#include "storage/postgres_database.h"
#include "storage/sqlite_database.h"
#include "support/new_person.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

namespace korvel::storage {
namespace {

// An engine that only counts what the pool and the scopes ask of it.
struct EngineLog {
    // Atomic because the pool test updates one log from eight threads. opened counts connections
    // over the whole test and never goes down; open_transactions is the current number and
    // most_at_once its peak.
    std::atomic<int> opened{0}, begun{0}, committed{0}, rolled_back{0}, open_transactions{0}, most_at_once{0};
    std::atomic<bool> fail_rollback{false}, fail_commit{false};
};

class CountingConnection final : public Connection {
  public:
    explicit CountingConnection(EngineLog& log) : log_(log) { ++log_.opened; }
    void exec(std::string_view) override {}
    // The scope tests need no rows, so a test that reaches for a statement on this engine fails
    // loudly.
    Statement prepare(std::string_view) override { throw std::logic_error("no statements here"); }

  private:
    // The intent is ignored: read and write scopes both count as a transaction.
    void begin(Intent) override {
        ++log_.begun;
        const int now = ++log_.open_transactions;
        int seen = log_.most_at_once;
        // Raises the peak without a lock. When another thread gets in first, the exchange fails
        // and loads the newer peak into seen, so the loop either tries again or stops because that
        // peak is already as high. The weak form may also fail for no reason, which costs one more
        // turn.
        while (now > seen && !log_.most_at_once.compare_exchange_weak(seen, now)) {
        }
    }
    void commit() override {
        // Thrown before either count changes, so a transaction whose commit failed still counts as
        // open until rollback() takes it off.
        if (log_.fail_commit) throw std::runtime_error("could not serialize");
        ++log_.committed;
        --log_.open_transactions;
    }
    void rollback() override {
        // Lowered before the possible throw: a lost connection has no open transaction left, while
        // rolled_back counts the rollbacks that worked.
        --log_.open_transactions;
        if (log_.fail_rollback) throw std::runtime_error("connection lost");
        ++log_.rolled_back;
    }
    EngineLog& log_;
};

class CountingDatabase final : public Database {
  public:
    // The log is held by reference and must outlive the database, so each test declares it first.
    // The base constructor runs before log_ is bound, but a virtual call made there would not
    // reach open_connection() below.
    CountingDatabase(EngineLog& log, std::size_t size) : Database(size), log_(log) {}
    Engine engine() const override { return Engine::sqlite; }

  protected:
    std::unique_ptr<Connection> open_connection() override {
        return std::make_unique<CountingConnection>(log_);
    }

  private:
    EngineLog& log_;
};

TEST(DatabaseScopes, NestedScopesJoinTheOutermostWhichAloneCommits) {
    EngineLog log;
    // The pool has room for two connections, so finding the same one in both scopes shows joining
    // and not a lack of choice.
    CountingDatabase db(log, 2);
    Connection* outer = nullptr;
    Connection* inner = nullptr;
    const int answer = db.write([&](Connection& connection) {
        outer = &connection;
        db.read([&](Connection& nested) { inner = &nested; });
        return db.write([](Connection&) { return 42; });
    });
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(outer, inner);
    EXPECT_EQ(log.begun, 1);
    EXPECT_EQ(log.committed, 1);
}

TEST(DatabaseScopes, AThrowRollsBackAndTheConnectionIsReused) {
    EngineLog log;
    CountingDatabase db(log, 1);
    // The exception reaches the caller after the rollback. With a pool of one, the read below can
    // only proceed if the connection was given back, and opened staying at 1 shows it was the same
    // one.
    EXPECT_THROW(db.write([](Connection&) { throw std::runtime_error("no"); }), std::runtime_error);
    EXPECT_EQ(log.rolled_back, 1);
    EXPECT_EQ(log.committed, 0);
    db.read([](Connection&) {});
    EXPECT_EQ(log.opened, 1);
}

TEST(DatabaseScopes, AConnectionThatFailedToRollBackIsReplaced) {
    EngineLog log;
    CountingDatabase db(log, 1);
    log.fail_rollback = true;
    // The work and the failing rollback both throw std::runtime_error, so this line does not tell
    // which of the two comes out.
    EXPECT_THROW(db.write([](Connection&) { throw std::runtime_error("no"); }), std::runtime_error);
    log.fail_rollback = false;
    db.read([](Connection&) {});  // would wait for ever if the lost connection still counted
    EXPECT_EQ(log.opened, 2);
}

TEST(DatabaseScopes, AWriteCannotJoinARead) {
    EngineLog log;
    CountingDatabase db(log, 1);
    // The inner write throws and the exception passes through the read scope, which rolls back its
    // own transaction; that is the one rollback counted.
    EXPECT_THROW(db.read([&](Connection&) { db.write([](Connection&) {}); }), std::logic_error);
    EXPECT_EQ(log.rolled_back, 1);
    db.write([](Connection&) {});  // the scope chain was unwound
    EXPECT_EQ(log.committed, 1);
}

TEST(DatabaseScopes, TwoDatabasesOnOneThreadDoNotShareATransaction) {
    EngineLog first_log, second_log;
    CountingDatabase first(first_log, 1), second(second_log, 1);
    // Both scopes are open on this thread, yet the inner one belongs to another database, so it
    // gets its own connection and commits by itself.
    first.write([&](Connection& a) { second.write([&](Connection& b) { EXPECT_NE(&a, &b); }); });
    EXPECT_EQ(first_log.committed, 1);
    EXPECT_EQ(second_log.committed, 1);
}

TEST(DatabaseScopes, WorkAfterCommitRunsOnceWhenTheOutermostScopeCommitsAndNeverOnRollback) {
    EngineLog log;
    CountingDatabase db(log, 1);
    std::vector<std::string> ran;
    // The name is captured by value because the work may run after this call has returned.
    const auto queue = [&](std::string name) { db.after_commit([&ran, name] { ran.push_back(name); }); };

    queue("outside");
    EXPECT_EQ(ran, std::vector<std::string>{"outside"}) << "no transaction: at once";

    ran.clear();
    db.write([&](Connection&) {
        queue("first");
        db.write([&](Connection&) { queue("nested write"); });
        db.read([&](Connection&) { queue("nested read"); });
        try {
            db.write([&](Connection&) {
                queue("nested, then thrown");
                throw std::runtime_error("caught by the outer scope");
            });
        } catch (const std::runtime_error&) {
        }
        // Four pieces are queued by now, one of them in a scope that threw, and none may run
        // before the outermost commit.
        EXPECT_TRUE(ran.empty());
    });
    // A nested scope that throws rolls nothing back by itself: its work stays with the commit.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "nested write", "nested read", "nested, then thrown"}));
    EXPECT_EQ(log.committed, 1);

    ran.clear();
    // Two ways to lose a transaction follow, a throw in the work and a failing commit. Both must
    // drop the queued work.
    EXPECT_THROW(db.write([&](Connection&) {
        queue("rolled back");
        throw std::runtime_error("no");
    }),
                 std::runtime_error);
    log.fail_commit = true;
    EXPECT_THROW(db.write([&](Connection&) { queue("commit failed"); }), std::runtime_error);
    log.fail_commit = false;
    // This commit succeeds, so anything left over from the two failures would run here and show up
    // in ran.
    db.write([](Connection&) {});
    EXPECT_TRUE(ran.empty()) << "nothing left over for the next transaction";
}

TEST(DatabaseScopes, WorkAfterCommitThatThrowsIsLoggedAndTheRestRuns) {
    EngineLog log;
    CountingDatabase db(log, 1);
    std::vector<std::string> ran;
    // By the time this work runs the commit has already happened, so a throw from it must not
    // reach the caller as if the write had failed.
    EXPECT_NO_THROW(db.write([&](Connection&) {
        db.after_commit([] { throw std::runtime_error("broken"); });
        // Not a std::exception, so a handler for that type alone would let it through and the work
        // after it would not run.
        db.after_commit([] { throw 42; });
        db.after_commit([&] {
            ran.push_back("after the broken ones");
            // The connection is back and no scope is open: more work runs at once, a new write begins anew.
            db.after_commit([&] { ran.push_back("queued by work"); });
            // The pool holds one connection, so this write would wait for ever if queued work ran
            // before the outer scope had given it back.
            db.write([&](Connection&) { db.after_commit([&] { ran.push_back("its own commit"); }); });
        });
    }));
    EXPECT_NO_THROW(db.after_commit([] { throw std::runtime_error("outside too"); }));
    EXPECT_EQ(ran, (std::vector<std::string>{"after the broken ones", "queued by work", "its own commit"}));
    // The outer write and the one started by the queued work.
    EXPECT_EQ(log.committed, 2);
    EXPECT_EQ(log.opened, 1);
}

TEST(DatabaseScopes, WorkAfterCommitWaitsForItsOwnDatabase) {
    EngineLog first_log, second_log;
    CountingDatabase first(first_log, 1), second(second_log, 1);
    std::vector<std::string> ran;
    first.write([&](Connection&) {
        // A scope is open, but on the other database, so this runs at once.
        second.after_commit([&] { ran.push_back("second, none open"); });
        second.write([&](Connection&) {
            // Queued inside second's scope but tied to first, so it waits past second's commit
            // until first commits.
            first.after_commit([&] { ran.push_back("first"); });
            second.after_commit([&] { ran.push_back("second"); });
        });
        EXPECT_EQ(ran, (std::vector<std::string>{"second, none open", "second"}));
    });
    EXPECT_EQ(ran, (std::vector<std::string>{"second, none open", "second", "first"}));
}

TEST(DatabaseScopes, ThePoolNeverOpensMoreThanItsSize) {
    EngineLog log;
    CountingDatabase db(log, 3);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&db] {
            // Yielding in the middle of a transaction invites the other threads to ask for a
            // connection while this one is taken.
            for (int i = 0; i < 200; ++i) db.write([](Connection&) { std::this_thread::yield(); });
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(log.committed, 8 * 200);
    // At most, not exactly: a lucky schedule may get by with fewer than three connections.
    EXPECT_LE(log.opened, 3);
    EXPECT_LE(log.most_at_once, 3);
}

TEST(SqliteDatabase, EveryConnectionHasForeignKeysAndTheWalJournal) {
    korvel::testing::TempDir dir;
    SqliteDatabase db(dir.path() / "k.db", 2);
    // A nested read on this thread would join the same connection, hence the second thread. It is
    // joined inside the scope, so the first connection stays taken throughout. In SQLite
    // foreign_keys is a setting of each connection, so a connection opened later needs it switched
    // on as well.
    db.read([&](Connection& first) {
        // A second thread gets the pool's other connection while this one is held.
        std::thread([&db] {
            db.read([](Connection& second) {
                auto foreign_keys = second.prepare("PRAGMA foreign_keys");
                ASSERT_TRUE(foreign_keys.step());
                EXPECT_EQ(foreign_keys.int64_at(0), 1);
            });
        }).join();
        auto journal = first.prepare("PRAGMA journal_mode");
        ASSERT_TRUE(journal.step());
        EXPECT_EQ(journal.text_at(0), "wal");
    });
}

TEST(SqliteDatabase, TheJournalReachesTheFileWithoutAWriterCopyingIt) {
    korvel::testing::TempDir dir;
    const auto file = dir.path() / "k.db";
    SqliteDatabase db(file, 2);
    db.write([](Connection& connection) {
        // 2000 rows of 1000 random bytes make 2,000,000 bytes, so the main file cannot be that
        // large before the rows have been copied into it.
        connection.exec(
            "CREATE TABLE t (b BLOB);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
            " INSERT INTO t SELECT randomblob(1000) FROM n;");
    });
    // No connection copies the journal at commit; the database's own thread does, soon after.
    for (int tries = 0; tries < 100 && std::filesystem::file_size(file) < 2'000'000u; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The wait above gives up after 100 tries of 50 ms, about five seconds. The database is still
    // open here, so the growth does not come from the copy SQLite makes when the last connection
    // closes.
    EXPECT_GE(std::filesystem::file_size(file), 2'000'000u);
}

TEST(SqliteDatabase, TheSameQueryNestedInItselfRunsIndependently) {
    korvel::testing::TempDir dir;
    SqliteDatabase db(dir.path() / "k.db", 1);
    db.write([](Connection& connection) {
        connection.exec("CREATE TABLE n (v INTEGER); INSERT INTO n VALUES (1), (2), (3)");
    });
    const auto pairs = db.read([](Connection& connection) {
        std::vector<std::pair<std::int64_t, std::int64_t>> found;
        auto outer = connection.prepare("SELECT v FROM n WHERE v >= ? ORDER BY v");
        // Parameters are numbered from 1, while the columns read below are numbered from 0.
        outer.bind(1, std::int64_t{2});
        while (outer.step()) {
            // The text is the same as the outer query's, and the outer one is still in the middle
            // of its rows. Sharing one underlying statement would overwrite its parameter and
            // position. Kept apart, outer 2 finds 2 and 3, and outer 3 finds 3.
            auto inner = connection.prepare("SELECT v FROM n WHERE v >= ? ORDER BY v");
            inner.bind(1, outer.int64_at(0));
            while (inner.step()) found.emplace_back(outer.int64_at(0), inner.int64_at(0));
        }
        return found;
    });
    using Pairs = std::vector<std::pair<std::int64_t, std::int64_t>>;
    EXPECT_EQ(pairs, (Pairs{{2, 2}, {2, 3}, {3, 3}}));
    // Kept statements come back without their old parameters or position.
    const auto again = db.read([](Connection& connection) {
        // The pool has one connection, so this is prepared on the one that ran the nested queries.
        auto query = connection.prepare("SELECT v FROM n WHERE v >= ? ORDER BY v");
        query.bind(1, std::int64_t{3});
        return query.step() ? query.int64_at(0) : -1;
    });
    EXPECT_EQ(again, 3);
}

TEST(SqliteDatabase, ConcurrentReadModifyWriteTransactionsLoseNoUpdate) {
    korvel::testing::TempDir dir;
    SqliteDatabase db(dir.path() / "k.db", 4);
    db.write([](Connection& connection) {
        connection.exec("CREATE TABLE counter (n INTEGER); INSERT INTO counter VALUES (0)");
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&db] {
            for (int i = 0; i < 50; ++i) {
                db.write([](Connection& connection) {
                    // The read and the update must stand in one transaction that no other writer
                    // enters. If two threads both read 7, both would write 8 and one step would be
                    // lost.
                    auto read = connection.prepare("SELECT n FROM counter");
                    read.step();
                    const auto n = read.int64_at(0);
                    connection.prepare("UPDATE counter SET n = ?").bind(1, n + 1).run();
                });
            }
        });
    }
    for (auto& thread : threads) thread.join();
    const auto n = db.read([](Connection& connection) {
        auto query = connection.prepare("SELECT n FROM counter");
        query.step();
        return query.int64_at(0);
    });
    // 4 threads times 50 steps; a lower number means that an update was overwritten.
    EXPECT_EQ(n, 200);
}

// Two repositories' writes in one transaction: all or nothing.
TEST(StoreTransactions, SpanRepositories) {
    korvel::testing::TestDatabase db;
    accounts::SqlAccountStore accounts(*db);
    conversations::SqlConversationStore conversations(*db);
    const auto create_both = [&](bool fail_at_end) {
        (*db).write([&](Connection&) {
            // Both stores were built on the same *db and run on this thread, so their writes
            // belong to the scope opened here.
            const auto id = accounts.create_user(korvel::testing::new_person("ana@x.test"));
            conversations.create_conversation({.type = conversations::ConversationType::Channel,
                                               .name = "geral",
                                               .topic = "",
                                               .is_private = false,
                                               .created_by = id,
                                               .member_ids = {id}});
            // Thrown once both stores have finished, so their rows can disappear only if neither
            // committed on its own.
            if (fail_at_end) throw std::runtime_error("after both");
        });
    };
    EXPECT_THROW(create_both(true), std::runtime_error);
    EXPECT_FALSE(accounts.find_user_id("ana@x.test"));
    EXPECT_FALSE(conversations.has_conversations());

    create_both(false);
    const auto ana = accounts.find_user_id("ana@x.test");
    ASSERT_TRUE(ana);
    EXPECT_EQ(accounts.find_user(*ana)->roles, std::vector<std::string>{"user"});
    EXPECT_EQ(conversations.conversation_ids_of(*ana).size(), 1u);
}

// The statement shapes stores share, on either engine: an insert answering its id, the first row or none,
// whether a write found what it changes, one number, values bound in order.
TEST(StoreTransactions, StatementHelpersAnswerWhatTheRowsSay) {
    korvel::testing::TestDatabase test_db;
    auto& db = *test_db;
    db.change_schema([&db](Connection& connection) {
        const std::string_view table =
            "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT NOT NULL, size INTEGER)";
        // The table is written once in the portable form and translated when the test database
        // runs on PostgreSQL.
        connection.exec(db.engine() == Engine::postgres ? postgres_dialect(table) : std::string(table));
    });
    const auto first = db.insert("INSERT INTO notes (body, size) VALUES (?, ?) RETURNING id", "um", 3);
    // An empty optional is bound as NULL, which the row with size unset relies on below.
    const auto second = db.insert("INSERT INTO notes (body, size) VALUES (?, ?) RETURNING id", "dois",
                                  std::optional<std::int64_t>{});
    EXPECT_LT(first, second);
    EXPECT_THROW(db.write([&](Connection&) {
        // The insert joins the write around it, so it goes away with the rollback even though it
        // had already answered an id.
        db.insert("INSERT INTO notes (body, size) VALUES (?, ?) RETURNING id", "desfeita", 1);
        throw std::runtime_error("rolled back");
    }),
                 std::runtime_error);

    db.read([&](Connection& connection) {
        const auto note = [](const Statement& row) {
            return std::pair{row.text_at(0), row.optional_int64_at(1)};
        };
        const auto select = "SELECT body, size FROM notes WHERE id = ?";
        EXPECT_EQ(connection.prepare(select).bind(1, first).first(note),
                  std::pair(std::string("um"), std::optional<std::int64_t>(3)));
        EXPECT_EQ(connection.prepare(select).bind(1, second).first(note),
                  std::pair(std::string("dois"), std::optional<std::int64_t>()));
        // No such id: first() answers an empty optional and has no row to hand to note.
        EXPECT_EQ(connection.prepare(select).bind(1, second + 100).first(note), std::nullopt);
        EXPECT_EQ(connection.prepare("SELECT COUNT(*) FROM notes").single_int64(), 2)
            << "the rolled back one is gone";
        // first_int64() accepts that there may be no row, while single_int64() below treats it as
        // an error in the caller. COUNT(*) suits the strict one because it returns a row even for
        // an empty table.
        EXPECT_EQ(connection.prepare("SELECT id FROM notes WHERE body = ?").bind(1, "três").first_int64(),
                  std::nullopt);
        EXPECT_THROW(connection.prepare("SELECT id FROM notes WHERE body = ?").bind(1, "três").single_int64(),
                     std::logic_error);
        EXPECT_EQ(connection.prepare("SELECT id FROM notes WHERE body = ? AND size = ?")
                      .bind_all("um", 3)
                      .first_int64(),
                  first);
    });
    db.write([&](Connection& connection) {
        // RETURNING yields a row for each one updated, and found() tells whether there was any.
        // The first note has size 3 and matches; the second has NULL, so the condition leaves it
        // out.
        const auto grow = "UPDATE notes SET size = size + 1 WHERE id = ? AND size IS NOT NULL RETURNING id";
        EXPECT_TRUE(connection.prepare(grow).bind(1, first).found());
        EXPECT_FALSE(connection.prepare(grow).bind(1, second).found());
        // Stepped to its end: every row the statement returns was written.
        EXPECT_TRUE(connection.prepare("UPDATE notes SET body = 'x' RETURNING id").found());
    });
    // Read in a scope of its own after the commit, to show that both notes were changed and not
    // just the first one returned.
    EXPECT_EQ(db.read([](Connection& connection) {
        return connection.prepare("SELECT COUNT(*) FROM notes WHERE body = 'x'").single_int64();
    }),
              2);
}

TEST(PostgresSql, ParametersAreNumberedOutsideQuotedTextAndComments) {
    struct Case {
        std::string_view portable;
        std::string_view numbered;
        int parameters;
    };
    // A question mark counts as a parameter outside quotes and comments only. The doubled quote in
    // 'it''s ?' does not end the text, so the mark after it stays. A -- comment ends at the line
    // break, so in the fourth case the mark behind "why" is kept and the one on the next line
    // becomes $2.
    for (const auto& c : std::vector<Case>{
             {"SELECT ?, ?", "SELECT $1, $2", 2},
             {"SELECT '?', ? FROM t", "SELECT '?', $1 FROM t", 1},
             {"WHERE a = 'it''s ?' AND b = ?", "WHERE a = 'it''s ?' AND b = $1", 1},
             {"SELECT \"odd?\" FROM t WHERE x = ? -- why?\nAND y = ?",
              "SELECT \"odd?\" FROM t WHERE x = $1 -- why?\nAND y = $2", 2},
             {"SELECT 1 -- only a comment?", "SELECT 1 -- only a comment?", 0},
         }) {
        const auto numbered = numbered_parameters(c.portable);
        EXPECT_EQ(numbered.text, c.numbered) << c.portable;
        EXPECT_EQ(numbered.parameters, c.parameters) << c.portable;
    }
}

TEST(PostgresSql, IntegerKeysBecomeGenerated64BitKeys) {
    // SQLite integers hold 64 bits but PostgreSQL's INTEGER holds 32, so the plain column becomes
    // BIGINT, in lower case too. The id column also gets a generated key, which INTEGER PRIMARY
    // KEY implies in SQLite. The table-level PRIMARY KEY (a, b) has no type before it and stays as
    // it is.
    EXPECT_EQ(postgres_dialect("CREATE TABLE t (\n id INTEGER PRIMARY KEY,\n owner integer NOT NULL,\n"
                               " PRIMARY KEY (a, b))"),
              "CREATE TABLE t (\n id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,\n owner BIGINT NOT "
              "NULL,\n"
              " PRIMARY KEY (a, b))");
}

}  // namespace
}  // namespace korvel::storage
