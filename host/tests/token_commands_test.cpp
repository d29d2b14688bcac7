/*
 * Exercises save_token, load_token and clear_token against a fake vault whose mode decides whether
 * it answers, fails, stays silent or holds its answer back. Each test sets the vault's content,
 * runs commands and then checks the reply, the vault and the old token file together. Tests about
 * a vault that does not answer put a TimedVault with a short deadline between the commands and the
 * fake. From the page's side a failed load is a null token, while a failed save is an error.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>

#include "command_harness.h"
#include "commands/timed_vault.h"

namespace korvel::testing {
namespace {

using Mode = FakeVault::Mode;
constexpr const char* kVaultUnavailable = "cofre de credenciais indisponível; a sessão não foi persistida";

class TokenCommands : public CommandTest {
  protected:
    std::filesystem::path legacyFile() const { return dataDir() / "session.token"; }
};

TEST_F(TokenCommands, SavedTokenLoadsBackAndClearForgetsIt) {
    ASSERT_TRUE(run("save_token", R"({"token":"tok-123"})").ok());
    EXPECT_EQ(vault.stored, "tok-123");

    const auto loaded = run("load_token");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value(), "tok-123");

    ASSERT_TRUE(run("clear_token").ok());
    const auto afterClear = run("load_token");
    ASSERT_TRUE(afterClear.ok());
    EXPECT_TRUE(afterClear.value().is_null());
}

TEST_F(TokenCommands, EmptyOrMissingTokenLoadsAsNull) {
    // An empty string in the vault and no entry at all must look the same to the page: null, not
    // "".
    for (const auto& stored : {std::optional<std::string>(""), std::optional<std::string>()}) {
        vault.stored = stored;
        const auto loaded = run("load_token");
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        EXPECT_TRUE(loaded.value().is_null());
    }
    ASSERT_TRUE(run("save_token", R"({"token":""})").ok());
    EXPECT_TRUE(run("load_token").value().is_null());
}

// The old token file is never read, and goes away whenever the vault is written, cleared or found empty.
TEST_F(TokenCommands, LegacyTokenFileIsDeletedExactlyWhenTheVaultHasNoTokenToGive) {
    // Each row gives a command, the vault's content before it, whether the old file survives and
    // the reply; nullptr stands for a JSON null. Only the last row keeps the file, because there
    // the vault has a token to give.
    const struct {
        const char* command;
        const char* args;
        std::optional<std::string> inVault;
        bool fileRemains;
        nlohmann::ordered_json answer;
    } cases[] = {
        {"save_token", R"({"token":"t1"})", std::nullopt, false, nullptr},
        {"clear_token", "{}", "t1", false, nullptr},
        {"load_token", "{}", std::nullopt, false, nullptr},
        {"load_token", "{}", "", false, nullptr},
        {"load_token", "{}", "t1", true, "t1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " with vault " + c.inVault.value_or("(none)"));
        // Written anew for each row, since the row before may have deleted it.
        writeFile(legacyFile(), "legacy-token");
        vault.stored = c.inVault;
        const auto reply = run(c.command, c.args);
        ASSERT_TRUE(reply.ok()) << reply.error();
        EXPECT_EQ(reply.value(), c.answer);
        EXPECT_EQ(std::filesystem::exists(legacyFile()), c.fileRemains);
    }
}

struct VaultFailureCase {
    const char* name;
    Mode mode;
};

class UnreachableVault : public TokenCommands, public ::testing::WithParamInterface<VaultFailureCase> {
  protected:
    // The deadline is short here; the program uses seconds.
    commands::TimedVault timed{vault, std::chrono::milliseconds(30)};
    // Built from timed, so it has to be declared after it: members are constructed in the order of
    // declaration.
    commands::HostCommands timedCommands{timed, kServerUrl, session()};
};

// An unavailable vault and one that never answers look the same to the page.
TEST_P(UnreachableVault, SaveFailsLoadAnswersNullClearSucceeds) {
    // Still finding "old" at the end shows that neither the save nor the clear reached the vault's
    // content.
    vault.stored = "old";
    vault.mode = GetParam().mode;
    writeFile(legacyFile(), "legacy-token");

    const auto saved = run(timedCommands, "save_token", R"({"token":"new"})");
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), kVaultUnavailable);
    EXPECT_TRUE(std::filesystem::exists(legacyFile())) << "a failed save changes nothing";

    const auto loaded = run(timedCommands, "load_token");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_TRUE(loaded.value().is_null());

    // Clearing reports success even though the vault was not reached, and it still removes the old
    // file.
    const auto cleared = run(timedCommands, "clear_token");
    ASSERT_TRUE(cleared.ok()) << cleared.error();
    EXPECT_FALSE(std::filesystem::exists(legacyFile()));
    EXPECT_EQ(vault.stored, "old");
}

// The last argument names each run after its case, so that a failure shows "Unavailable" or
// "NeverAnswers" instead of an index.
INSTANTIATE_TEST_SUITE_P(Vault, UnreachableVault,
                         ::testing::Values(VaultFailureCase{"Unavailable", Mode::Unavailable},
                                           VaultFailureCase{"NeverAnswers", Mode::Silent}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TokenCommands, LateVaultAnswerAfterTheDeadlineIsDropped) {
    commands::TimedVault timed{vault, std::chrono::milliseconds(10)};
    commands::HostCommands timedCommands{timed, kServerUrl, session()};
    // The request now stays open in the fake until releaseHeld(), so the first reply can only come
    // from the 10 ms deadline. The loop below has to process Qt events, or that timer would not
    // fire.
    vault.mode = Mode::Held;
    int replies = 0;
    timedCommands.run("load_token", "{}", [&](auto) { ++replies; });
    while (replies == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // Set only after the deadline has replied. The held request is then answered, and the count
    // must stay at 1: the callback runs once per command.
    vault.stored = "late";
    vault.releaseHeld();
    EXPECT_EQ(replies, 1);
}

}  // namespace
}  // namespace korvel::testing
