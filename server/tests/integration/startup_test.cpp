/*
 * Starts the server with real command lines and checks what it does before it answers ordinary
 * work: how it refuses bad options, what a second start does to stored accounts, and which folders
 * and permissions it creates. Each test keeps its database in a TempDir of its own and listens on
 * port 0, so the system picks a free port and tests do not collide.
 */
#include <gtest/gtest.h>

#include "support/http_client.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace korvel::testing {
namespace {

TEST(Startup, SeedingWithoutAPasswordIsRefused) {
    TempDir dir;
    auto outcome = run_server_to_end(
        {"--listen", "127.0.0.1:0", "--database", (dir.path() / "k.db").string(), "--seed", "demo"});
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_NE(outcome.standard_error.find("--demo-password"), std::string::npos) << outcome.standard_error;
    EXPECT_EQ(outcome.standard_output, "");
}

TEST(Startup, ReseedingAnExistingDatabaseKeepsItsAccounts) {
    TempDir dir;
    const auto database = (dir.path() / "k.db").string();
    const auto password = random_password();
    const std::vector<std::string> args{"--listen", "127.0.0.1:0", "--database",      database,
                                        "--seed",   "demo",        "--demo-password", password};
    // This unnamed server is stopped before the next one starts on the same database with the same
    // arguments.
    ServerProcess(args).stop();
    ServerProcess again(args);
    auto login =
        http_request(again.base_url(), "POST", "/api/membership/auth/login",
                     nlohmann::json{{"username", "admin@demo.korvel.test"}, {"password", password}}.dump(),
                     {{"Content-Type", "application/json"}});
    EXPECT_EQ(login.status, 200);
}

TEST(Startup, DatabaseFolderIsCreated) {
    TempDir dir;
    // Neither "deep" nor "er" exists yet, so more than one level has to be made.
    const auto database = dir.path() / "deep" / "er" / "k.db";
    ServerProcess server({"--listen", "127.0.0.1:0", "--database", database.string()});
    EXPECT_TRUE(std::filesystem::exists(database));
}

TEST(Startup, TheDataFolderAndItsFilesAreTheServiceUsersAlone) {
    namespace fs = std::filesystem;
    TempDir dir;
    const auto folder = dir.path() / "dados";
    ServerProcess server({"--listen", "127.0.0.1:0", "--database", (folder / "k.db").string(), "--seed",
                          "demo", "--demo-password", random_password()});
    // Masks out the owner's bits: 0700 leaves nothing and passes, 0750 leaves 0050 and fails.
    const auto others = fs::perms::group_all | fs::perms::others_all;
    EXPECT_EQ(fs::status(folder).permissions() & others, fs::perms::none);
    std::size_t checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        EXPECT_EQ(entry.status().permissions() & others, fs::perms::none) << entry.path();
        // Counted because the loop would also pass with no entries to look at.
        ++checked;
    }
    EXPECT_GE(checked, 2u) << "the database and what the service keeps beside it";
}

}  // namespace
}  // namespace korvel::testing
