#include "storage/migrations.h"

#include <gtest/gtest.h>

#include "storage/sqlite_database.h"
#include "storage/storage_error.h"
#include "support/temp_dir.h"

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

}  // namespace
}  // namespace korvel::storage
