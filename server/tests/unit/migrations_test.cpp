#include "storage/migrations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "storage/sqlite_database.h"
#include "storage/storage_error.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

namespace korvel::storage {
namespace {

bool table_exists(Database& db, std::string_view name) {
    return db.read([name](Connection& connection) {
        return connection.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?")
            .bind(1, name)
            .step();
    });
}

std::vector<std::int64_t> recorded_versions(Database& db) {
    return db.read([](Connection& connection) {
        std::vector<std::int64_t> versions;
        auto query = connection.prepare("SELECT version FROM schema_migrations ORDER BY version");
        while (query.step()) versions.push_back(query.int64_at(0));
        return versions;
    });
}

class MigrationsTest : public ::testing::Test {
  protected:
    korvel::testing::TempDir dir_;
    SqliteDatabase db_{dir_.path() / "k.db", 2};
};

TEST_F(MigrationsTest, EmbeddedMigrationsApplyOnceAndCreateTheSchema) {
    const auto& migrations = embedded_migrations();
    ASSERT_FALSE(migrations.empty());
    EXPECT_EQ(apply_migrations(db_, migrations), migrations.size());
    EXPECT_EQ(apply_migrations(db_, migrations), 0u);
    EXPECT_EQ(recorded_versions(db_).size(), migrations.size());
    for (const char* table : {"users", "user_roles", "user_permissions", "sessions"}) {
        EXPECT_TRUE(table_exists(db_, table)) << table;
    }
}

TEST_F(MigrationsTest, AppliedInVersionOrderAndOnlyTheNewOnes) {
    const std::vector<Migration> first = {{1, "a", "CREATE TABLE a (x INTEGER)"}};
    EXPECT_EQ(apply_migrations(db_, first), 1u);
    // Listed out of order: 3 depends on 2.
    const std::vector<Migration> later = {{3, "c", "INSERT INTO b (y) VALUES (1)"},
                                          {1, "a", "CREATE TABLE a (x INTEGER)"},
                                          {2, "b", "CREATE TABLE b (y INTEGER)"}};
    EXPECT_EQ(apply_migrations(db_, later), 2u);
    EXPECT_EQ(recorded_versions(db_), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(MigrationsTest, AFailingMigrationLeavesNoTraceAndStopsTheRest) {
    const std::vector<Migration> migrations = {
        {1, "good", "CREATE TABLE good (x INTEGER)"},
        {2, "bad", "CREATE TABLE half (x INTEGER); INSERT INTO nowhere VALUES (1)"},
        {3, "after", "CREATE TABLE after_bad (x INTEGER)"}};
    EXPECT_THROW(apply_migrations(db_, migrations), StorageError);
    EXPECT_EQ(recorded_versions(db_), (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(table_exists(db_, "good"));
    EXPECT_FALSE(table_exists(db_, "half"));
    EXPECT_FALSE(table_exists(db_, "after_bad"));
}

std::int64_t count(Database& db, std::string_view sql) {
    return db.read([sql](Connection& connection) {
        auto query = connection.prepare(sql);
        query.step();
        return query.int64_at(0);
    });
}

TEST_F(MigrationsTest, KeysGainAutoincrementWithTheRowsAndTheirChildrenKept) {
    std::vector<Migration> before;
    for (const auto& migration : embedded_migrations())
        if (migration.version < 10) before.push_back(migration);
    apply_migrations(db_, before);
    db_.write([](Connection& connection) {
        connection.exec(
            "INSERT INTO users (id, email, first_name, last_name, password_hash, created_at)"
            " VALUES (1, 'a@x.test', 'Ana', 'Teste', 'h', 0);"
            "INSERT INTO teams (id, name, created_at) VALUES (4, 'Eventos', 0);"
            "INSERT INTO conversations (id, type, name, created_at, last_activity, team_id)"
            " VALUES (7, 'channel', 'geral', 0, 0, 4), (9, 'group', 'tchau', 0, 0, NULL);"
            "INSERT INTO conversation_members (conversation_id, user_id, joined_at) VALUES (7, 1, 0);"
            "INSERT INTO messages (id, conversation_id, author_id, text, created_at) VALUES (20, 7, 1, 'oi', "
            "0);"
            "INSERT INTO messages (id, conversation_id, author_id, text, created_at, reply_to_id)"
            " VALUES (21, 7, 1, 're', 0, 20), (22, 9, 1, 'fim', 0, NULL);"
            "INSERT INTO message_reactions (message_id, user_id, emoji, created_at) VALUES (20, 1, 'x', 0);");
    });
    apply_migrations(db_, embedded_migrations());

    // Nothing hanging off the rebuilt tables went with the old ones.
    EXPECT_EQ(count(db_, "SELECT COUNT(*) FROM conversation_members"), 1);
    EXPECT_EQ(count(db_, "SELECT COUNT(*) FROM message_reactions"), 1);
    EXPECT_EQ(count(db_, "SELECT reply_to_id FROM messages WHERE id = 21"), 20);
    EXPECT_EQ(count(db_, "SELECT team_id FROM conversations WHERE id = 7"), 4);
    // Foreign keys are back on: deleting a team still takes its channels and their messages.
    db_.write([](Connection& connection) {
        connection.exec("DELETE FROM teams WHERE id = 4; DELETE FROM conversations WHERE id = 9");
        connection.exec(
            "INSERT INTO teams (name, created_at) VALUES ('Nova', 0);"
            "INSERT INTO conversations (type, created_at, last_activity) VALUES ('group', 0, 0);"
            "INSERT INTO messages (conversation_id, text, created_at)"
            " SELECT MAX(id), 'novo', 0 FROM conversations");
    });
    EXPECT_EQ(count(db_, "SELECT COUNT(*) FROM conversation_members"), 0);
    EXPECT_EQ(count(db_, "SELECT MIN(id) FROM messages"), 23);
    EXPECT_EQ(count(db_, "SELECT id FROM teams"), 5);
    EXPECT_EQ(count(db_, "SELECT id FROM conversations"), 10);
}

// Every table, index and trigger with its definition.
std::set<std::string> schema_of(Database& db) {
    return db.read([](Connection& connection) {
        std::set<std::string> schema;
        auto query =
            connection.prepare("SELECT type || ' ' || name || ': ' || COALESCE(sql, '') FROM sqlite_master");
        while (query.step()) schema.insert(query.text_at(0));
        return schema;
    });
}

TEST_F(MigrationsTest, ADatabaseAtTheBaseSequenceMigratesToTheSchemaOfAFreshOne) {
    // A database of the program before the module sequences, with a message written then.
    apply_migrations(db_, embedded_migrations());
    db_.write([](Connection& connection) {
        connection.exec(
            "INSERT INTO users (id, email, first_name, last_name, password_hash, created_at)"
            " VALUES (1, 'a@x.test', 'Ana', 'Teste', 'h', 0);"
            "INSERT INTO conversations (id, type, created_at, last_activity) VALUES (7, 'group', 0, 0);"
            "INSERT INTO messages (conversation_id, author_id, text, created_at) VALUES (7, 1, 'Reunião "
            "amanhã', 0)");
    });
    EXPECT_EQ(migrate(db_), embedded_module_migrations().size());
    EXPECT_EQ(migrate(db_), 0u);

    korvel::testing::TempDir fresh_dir;
    SqliteDatabase fresh{fresh_dir.path() / "k.db", 1};
    EXPECT_EQ(migrate(fresh), embedded_migrations().size() + embedded_module_migrations().size());
    EXPECT_EQ(schema_of(db_), schema_of(fresh));
    // The search index covers what was written before it existed.
    EXPECT_EQ(count(db_, "SELECT COUNT(*) FROM messages_fts WHERE messages_fts MATCH 'reuniao'"), 1);
}

// On the engine of the test run (KORVEL_TEST_POSTGRES for PostgreSQL).
class ModuleMigrationsTest : public ::testing::Test {
  protected:
    std::vector<std::string> recorded(std::string_view modules_sql) {
        return (*db_).read([modules_sql](Connection& connection) {
            std::vector<std::string> versions;
            auto query = connection.prepare("SELECT module, version FROM module_migrations WHERE module IN " +
                                            std::string(modules_sql) + " ORDER BY module, version");
            while (query.step())
                versions.push_back(query.text_at(0) + ":" + std::to_string(query.int64_at(1)));
            return versions;
        });
    }
    std::string text_of_note(Database& db) {
        return db.read([](Connection& connection) {
            auto query = connection.prepare("SELECT text FROM notes WHERE id = 1");
            return query.step() ? query.text_at(0) : std::string("(none)");
        });
    }

    korvel::testing::TestDatabase db_;
};

TEST_F(ModuleMigrationsTest, EachModuleSequenceAppliesOnceInListOrderWithItsEngineText) {
    // "notes" comes first: "tags" builds on its table. Both have a version 1; within a sequence the versions
    // are applied in order whatever the listing.
    const std::vector<Migration> migrations = {
        {2, "first_note", "INSERT INTO notes (id, text) VALUES (1, 'nota')", "notes"},
        {1, "notes", "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL)", "notes"},
        {3,
         "engine",
         {},
         "notes",
         true,
         "UPDATE notes SET text = 'sqlite'",
         "UPDATE notes SET text = 'postgres'"},
        {4, "postgres_only", {}, "notes", true, {}, "UPDATE notes SET text = text || '!'"},
        {1, "tags",
         "CREATE TABLE note_tags (note_id INTEGER NOT NULL REFERENCES notes (id), tag TEXT NOT NULL)",
         "tags"},
        {2, "tagged", "INSERT INTO note_tags (note_id, tag) SELECT id, 'x' FROM notes", "tags"},
    };
    EXPECT_EQ(apply_migrations(*db_, migrations), migrations.size());
    EXPECT_EQ(apply_migrations(*db_, migrations), 0u);
    EXPECT_EQ(recorded("('notes', 'tags')"),
              (std::vector<std::string>{"notes:1", "notes:2", "notes:3", "notes:4", "tags:1", "tags:2"}));
    EXPECT_EQ(text_of_note(*db_), (*db_).engine() == Engine::postgres ? "postgres!" : "sqlite");
    EXPECT_EQ(count(*db_, "SELECT COUNT(*) FROM note_tags"), 1);

    // A later version of one module is all that runs next time.
    auto later = migrations;
    later.push_back({5, "second_note", "INSERT INTO notes (id, text) VALUES (2, 'outra')", "notes"});
    EXPECT_EQ(apply_migrations(*db_, later), 1u);
    EXPECT_EQ(count(*db_, "SELECT COUNT(*) FROM notes"), 2);
}

}  // namespace
}  // namespace korvel::storage
