/*
 * Runs the session commands of the host (autostart, idle time, quitting) by name with JSON
 * arguments and checks the replies. The autostart tests also look at the desktop entry on disk,
 * since set_autostart and is_autostart meet only in that file. Idle time comes from a fixture
 * field that stands for the system's reading, where an empty optional means that the reading
 * failed. One test calls the platform's own idle reading directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "command_harness.h"
#include "platform/idle_time.h"

namespace korvel::testing {
namespace {

class SessionCommands : public CommandTest {
  protected:
    std::filesystem::path entry() const { return configHome() / "autostart" / "app.lumora.korvel.desktop"; }

    // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. A
    // failed command is reported and then counts as not registered.
    bool registered() {
        const auto answer = run("is_autostart");
        EXPECT_TRUE(answer.ok()) << answer.error();
        return answer.ok() && answer.value() == true;
    }
};

TEST_F(SessionCommands, AutostartEntryIsWrittenForTheExecutableAndRemoved) {
    EXPECT_FALSE(registered());
    ASSERT_TRUE(run("set_autostart", R"({"enabled":true})").ok());
    EXPECT_TRUE(registered());
    // The path holds a space, so Exec is quoted, and its percent sign is doubled because a single
    // one starts a field code in a desktop entry.
    EXPECT_EQ(readFile(entry()),
              "[Desktop Entry]\nType=Application\nName=Korvel\n"
              "Exec=\"/opt/Korvel 100%%/korvel\"\nX-GNOME-Autostart-enabled=true\n");

    ASSERT_TRUE(run("set_autostart", R"({"enabled":false})").ok());
    EXPECT_FALSE(std::filesystem::exists(entry()));
    EXPECT_FALSE(registered());
    EXPECT_TRUE(run("set_autostart", R"({"enabled":false})").ok())
        << "removing an absent entry is no failure";
}

TEST_F(SessionCommands, EntrySwitchedOffInTheStartupListCountsAsNotRegistered) {
    // Either key can switch the entry off, and spaces around the key and value do not matter. In
    // the last case Hidden=true belongs to another group, so the entry still counts as registered.
    const std::pair<const char*, bool> cases[] = {
        {"Exec=korvel\n", true},
        {"Exec=korvel\nHidden=true\n", false},
        {"Exec=korvel\n Hidden = true \n", false},
        {"Exec=korvel\nX-GNOME-Autostart-enabled=false\n", false},
        {"Exec=korvel\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
        {"Exec=korvel\n[Desktop Action quiet]\nHidden=true\n", true},
    };
    for (const auto& [body, expected] : cases) {
        writeFile(entry(), std::string("[Desktop Entry]\n") + body);
        EXPECT_EQ(registered(), expected) << body;
    }
    ASSERT_TRUE(run("set_autostart", R"({"enabled":true})").ok());
    EXPECT_TRUE(registered()) << "registering again switches a disabled entry back on";
}

TEST_F(SessionCommands, AutostartFailuresAreErrorTexts) {
    for (const char* args : {"{}", R"({"enabled":"yes"})"}) {
        const auto reply = run("set_autostart", args);
        ASSERT_FALSE(reply.ok()) << args;
        EXPECT_TRUE(reply.error().starts_with("argumento inválido: ")) << reply.error();
    }
    EXPECT_FALSE(std::filesystem::exists(entry()));

    // A plain file in the folder's place makes the write fail whatever rights the test user has.
    writeFile(configHome() / "autostart", "a file where the folder should be");
    const auto reply = run("set_autostart", R"({"enabled":true})");
    ASSERT_FALSE(reply.ok());
    EXPECT_TRUE(reply.error().starts_with("falha ao alterar o início automático: ")) << reply.error();
}

TEST_F(SessionCommands, IdleSecondsAreWholeSecondsOrTheSystemsFailure) {
    // 61,999 ms is cut to 61 s, not rounded to 62. The next reading gives 5,000,000,000 s, above
    // the 4,294,967,295 that 32 bits can hold.
    idleMilliseconds = 61'999;
    EXPECT_EQ(run("system_idle_seconds").value(), 61);
    idleMilliseconds = 5'000'000'000'123;
    EXPECT_EQ(run("system_idle_seconds").value(), 5'000'000'000u) << "no 32-bit wrap";
    idleMilliseconds.reset();
    const auto reply = run("system_idle_seconds");
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "GetLastInputInfo failed");
}

TEST(IdleTime, WithoutADisplayThereIsNoReading) {
    const char* display = std::getenv("DISPLAY");
    // Copied before unsetenv, since the pointer from getenv may no longer be valid afterwards. The
    // pointer itself then serves only to tell whether DISPLAY was set at all, so an unset variable
    // stays unset.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    EXPECT_EQ(platform::idleMilliseconds(), std::nullopt);
    if (display) setenv("DISPLAY", saved.c_str(), 1);
}

TEST_F(SessionCommands, QuitAppAnswersThenAsksTheProgramToEnd) {
    const auto reply = run("quit_app");
    ASSERT_TRUE(reply.ok());
    EXPECT_TRUE(reply.value().is_null());
    EXPECT_EQ(quitRequests, 1);
}

}  // namespace
}  // namespace korvel::testing
