#include "storage/migrations.h"

#include <gtest/gtest.h>

#include "storage/sqlite_db.h"
#include "storage/storage_error.h"
#include "support/temp_dir.h"

namespace korvel::storage {
namespace {

bool table_exists(SqliteDb& db, std::string_view name) {
    return db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?").bind(1, name).step();
}

std::vector<std::int64_t> recorded_versions(SqliteDb& db) {
    std::vector<std::int64_t> versions;
    auto query = db.prepare("SELECT version FROM schema_migrations ORDER BY version");
    while (query.step()) versions.push_back(query.int64_at(0));
    return versions;
}

TEST(Migrations, EmbeddedMigrationsApplyOnceAndCreateTheSchema) {
    korvel::testing::TempDir dir;
    SqliteDb db(dir.path() / "k.db");
    const auto& migrations = embedded_migrations();
    ASSERT_FALSE(migrations.empty());
    EXPECT_EQ(apply_migrations(db, migrations), migrations.size());
    EXPECT_EQ(apply_migrations(db, migrations), 0u);
    EXPECT_EQ(recorded_versions(db).size(), migrations.size());
    for (const char* table : {"users", "user_roles", "user_permissions", "sessions"}) {
        EXPECT_TRUE(table_exists(db, table)) << table;
    }
}

TEST(Migrations, AppliedInVersionOrderAndOnlyTheNewOnes) {
    korvel::testing::TempDir dir;
    SqliteDb db(dir.path() / "k.db");
    const std::vector<Migration> first = {{1, "a", "CREATE TABLE a (x INTEGER)"}};
    EXPECT_EQ(apply_migrations(db, first), 1u);
    // Listed out of order: 3 depends on 2.
    const std::vector<Migration> later = {{3, "c", "INSERT INTO b (y) VALUES (1)"},
                                          {1, "a", "CREATE TABLE a (x INTEGER)"},
                                          {2, "b", "CREATE TABLE b (y INTEGER)"}};
    EXPECT_EQ(apply_migrations(db, later), 2u);
    EXPECT_EQ(recorded_versions(db), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST(Migrations, AFailingMigrationLeavesNoTraceAndStopsTheRest) {
    korvel::testing::TempDir dir;
    SqliteDb db(dir.path() / "k.db");
    const std::vector<Migration> migrations = {
        {1, "good", "CREATE TABLE good (x INTEGER)"},
        {2, "bad", "CREATE TABLE half (x INTEGER); INSERT INTO nowhere VALUES (1)"},
        {3, "after", "CREATE TABLE after_bad (x INTEGER)"}};
    EXPECT_THROW(apply_migrations(db, migrations), StorageError);
    EXPECT_EQ(recorded_versions(db), (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(table_exists(db, "good"));
    EXPECT_FALSE(table_exists(db, "half"));
    EXPECT_FALSE(table_exists(db, "after_bad"));
}

TEST(SqliteDb, ForeignKeysAndWalAreOn) {
    korvel::testing::TempDir dir;
    SqliteDb db(dir.path() / "k.db");
    auto foreign_keys = db.prepare("PRAGMA foreign_keys");
    ASSERT_TRUE(foreign_keys.step());
    EXPECT_EQ(foreign_keys.int64_at(0), 1);
    auto journal = db.prepare("PRAGMA journal_mode");
    ASSERT_TRUE(journal.step());
    EXPECT_EQ(journal.text_at(0), "wal");
}

}  // namespace
}  // namespace korvel::storage
