/*
 * Exercises the settings and token commands through their replies and the files they leave behind.
 * Each test prepares the data folder or the environment, runs commands through the fixture and
 * compares both the reply and the disk. Together they fix the defaults, the exact file format, the
 * error prefixes and the rule that a failed command leaves an existing file as it was. Since the
 * fixture's commands object is built before SetUp changes the environment, the tests also rely on
 * the data folder being looked up after construction.
 */
#include <gtest/gtest.h>

#include "command_harness.h"

namespace korvel::testing {
namespace {

using nlohmann::ordered_json;

class ConfigCommands : public CommandTest {};

TEST_F(ConfigCommands, WithoutFileAnswersHostDefaultsAndWritesNothing) {
    const auto config = run("get_config");
    ASSERT_TRUE(config.ok()) << config.error();
    // Comparing dumps of ordered JSON checks the order of the members as well as their values.
    EXPECT_EQ(config.value().dump(), ordered_json::parse(R"({
        "serverUrl": "http://service.test:8080", "theme": "dark", "accent": "#5b6bff", "launchAtLogin": false,
        "notificationPreview": true, "soundEnabled": true, "messageSound": "message-notification",
        "callSound": "default", "meetingSound": "message-alert", "density": "comfortable", "sendOnEnter": true
    })")
                                         .dump());
    // Even a read creates the data folder, but not the file.
    EXPECT_TRUE(std::filesystem::is_directory(dataDir()));
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "config.json"));
}

TEST_F(ConfigCommands, PartialFileKeepsItsMembersAndDefaultsTheRest) {
    writeFile(dataDir() / "config.json", R"({"theme":"light"})");
    const auto config = run("get_config");
    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_EQ(config.value()["theme"], "light");
    EXPECT_EQ(config.value()["meetingSound"], "message-alert");
    EXPECT_EQ(config.value()["serverUrl"], kServerUrl);
    // The complete set of settings, one from the file and ten from defaults.
    EXPECT_EQ(config.value().size(), 11u);
    EXPECT_EQ(readFile(dataDir() / "config.json"), R"({"theme":"light"})") << "reading never rewrites";
}

TEST_F(ConfigCommands, UnknownMemberIsReadPastAndDroppedAtNextWrite) {
    writeFile(dataDir() / "config.json", R"({"density":"compact","legacyZoom":1.5})");
    const auto config = run("get_config");
    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_FALSE(config.value().contains("legacyZoom"));
    // Sends the reply straight back as the new settings, the round trip a page makes when it saves
    // what it has read.
    ASSERT_TRUE(run("set_config", R"({"config":)" + config.value().dump() + "}").ok());
    const auto written = ordered_json::parse(readFile(dataDir() / "config.json"));
    EXPECT_FALSE(written.contains("legacyZoom"));
    EXPECT_EQ(written["density"], "compact");
}

TEST_F(ConfigCommands, SetConfigWritesEveryMemberInOrderWithTwoSpacesAndNoFinalNewline) {
    // The members arrive out of file order, with an unknown one among them and most left out; the
    // file must still list all eleven in the fixed order, with defaults filling the gaps.
    const auto reply =
        run("set_config", R"({"config":{"sendOnEnter":false,"accent":"#ff0080","extra":true}})");
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_TRUE(reply.value().is_null());
    // Compared as text because parsing would hide the indentation, the order and a final newline.
    EXPECT_EQ(readFile(dataDir() / "config.json"),
              "{\n"
              "  \"serverUrl\": \"http://service.test:8080\",\n"
              "  \"theme\": \"dark\",\n"
              "  \"accent\": \"#ff0080\",\n"
              "  \"launchAtLogin\": false,\n"
              "  \"notificationPreview\": true,\n"
              "  \"soundEnabled\": true,\n"
              "  \"messageSound\": \"message-notification\",\n"
              "  \"callSound\": \"default\",\n"
              "  \"meetingSound\": \"message-alert\",\n"
              "  \"density\": \"comfortable\",\n"
              "  \"sendOnEnter\": false\n"
              "}");
}

TEST_F(ConfigCommands, SetConfigOverwritesALongerFileCompletelyAndKeepsNonAscii) {
    // These 4098 bytes are longer than the settings written next. If any of the old tail remained,
    // the text after the closing brace would make the following read fail.
    writeFile(dataDir() / "config.json", std::string(4096, ' ') + "{}");
    ASSERT_TRUE(run("set_config", R"({"config":{"messageSound":"alerta-ç"}})").ok());
    const auto config = run("get_config");
    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_EQ(config.value()["messageSound"], "alerta-ç");
}

TEST_F(ConfigCommands, BrokenFilesFailWithTheirPrefixAndStayUntouched) {
    // An empty file counts as broken, unlike a missing one, which gives defaults. A null member is
    // a wrong type here, not an absent one. The first two cases give just the prefix, leaving the
    // rest of the message open.
    const struct {
        const char* content;
        const char* expected;
    } cases[] = {
        {"{\"theme\":", "config inválida: "},
        {"", "config inválida: "},
        {"[\"dark\"]", "config inválida: o conteúdo não é um objeto JSON"},
        {R"({"theme":3})", "config inválida: theme deve ser texto"},
        {R"({"soundEnabled":"sim"})", "config inválida: soundEnabled deve ser booleano"},
        {R"({"accent":null})", "config inválida: accent deve ser texto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        writeFile(dataDir() / "config.json", c.content);
        const auto config = run("get_config");
        ASSERT_FALSE(config.ok());
        EXPECT_TRUE(config.error().starts_with(c.expected)) << config.error();
        // A file that cannot be parsed is left for the user to repair, not replaced by defaults.
        EXPECT_EQ(readFile(dataDir() / "config.json"), c.content);
    }
}

TEST_F(ConfigCommands, UnreadableAndUnwritableFileGiveTheirPrefixes) {
    std::filesystem::create_directories(dataDir() / "config.json");  // a folder where the file should be

    const auto read = run("get_config");
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().starts_with("falha ao ler config: ")) << read.error();

    // The arguments are valid, so the failure comes from the disk, and the prefix tells a failed
    // write from a failed read.
    const auto write = run("set_config", R"({"config":{}})");
    ASSERT_FALSE(write.ok());
    EXPECT_TRUE(write.error().starts_with("falha ao gravar config: ")) << write.error();
}

TEST_F(ConfigCommands, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryBehind) {
    // Writes the old settings through the command itself, which also creates the data folder.
    ASSERT_TRUE(run("set_config", R"({"config":{"theme":"light"}})").ok());
    const auto before = readFile(dataDir() / "config.json");
    // The file the new settings are written to first cannot be made: the write fails before touching the old.
    std::filesystem::create_directories(dataDir() / "config.json.tmp" / "in-the-way");

    // Asks for a different theme, so a write that got through would change the bytes compared
    // below.
    const auto write = run("set_config", R"({"config":{"theme":"dark"}})");
    ASSERT_FALSE(write.ok());
    EXPECT_TRUE(write.error().starts_with("falha ao gravar config: ")) << write.error();
    EXPECT_EQ(readFile(dataDir() / "config.json"), before);

    // With the obstacle gone the same request succeeds, which shows that the failure leaves
    // nothing behind that blocks later writes.
    std::filesystem::remove_all(dataDir() / "config.json.tmp");
    ASSERT_TRUE(run("set_config", R"({"config":{"theme":"dark"}})").ok());
    EXPECT_NE(readFile(dataDir() / "config.json").find(R"("theme": "dark")"), std::string::npos);
    // After a successful write the temporary name must be free again.
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "config.json.tmp"));
}

TEST_F(ConfigCommands, DataFolderCreatedWithMissingParents) {
    // Neither a nor b exists, nor does the config folder above them, so the command has to create
    // the whole chain.
    const auto nested = configHome() / "a" / "b";
    setenv("XDG_CONFIG_HOME", nested.c_str(), 1);
    ASSERT_TRUE(run("set_config", R"({"config":{}})").ok());
    EXPECT_TRUE(std::filesystem::exists(nested / "app.lumora.korvel" / "config.json"));
}

TEST_F(ConfigCommands, RelativeXdgFolderFallsBackToHome) {
    // A relative value is ignored, as the XDG base directory rules ask, and .config under HOME is
    // used instead.
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    // HOME points into the temporary folder so that the fallback does not write to the real home
    // of whoever runs the tests.
    setenv("HOME", configHome().c_str(), 1);
    ASSERT_TRUE(run("set_config", R"({"config":{}})").ok());
    EXPECT_TRUE(std::filesystem::exists(configHome() / ".config" / "app.lumora.korvel" / "config.json"));
}

// Every command that needs the data folder reports why it could not have it.
TEST_F(ConfigCommands, DataFolderFailuresReachEveryCommand) {
    // The arguments are valid for each command, so the data folder is the one thing left to fail.
    // save_token stands last because the check after the first loop looks at what it stored.
    const char* commands[][2] = {{"get_config", "{}"},
                                 {"set_config", R"({"config":{}})"},
                                 {"load_token", "{}"},
                                 {"clear_token", "{}"},
                                 {"save_token", R"({"token":"new"})"}};

    // A regular file sits where a parent folder is needed, so creating the data folder fails
    // whatever the user's permissions.
    writeFile(configHome(), "a file where the folder should be");
    // The message names the full data folder, not the parent that is in the way; the system's
    // reason follows the colon.
    const auto blocked = "não foi possível criar " + dataDir().string() + ": ";
    for (const auto& [command, args] : commands) {
        SCOPED_TRACE(command);
        vault.stored = "";
        const auto reply = run(command, args);
        ASSERT_FALSE(reply.ok());
        EXPECT_TRUE(reply.error().starts_with(blocked)) << reply.error();
    }
    // The command reports failure, yet the vault has already taken the new token: a folder error
    // does not undo the write.
    EXPECT_EQ(vault.stored, "new") << "save_token leaves the token in the vault";

    // Without either variable there is no base to build a path from, which gives a different error
    // from a folder that cannot be created.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    for (const auto& [command, args] : commands) {
        SCOPED_TRACE(command);
        vault.stored = "";
        const auto reply = run(command, args);
        ASSERT_FALSE(reply.ok());
        EXPECT_TRUE(reply.error().starts_with("diretório de dados indisponível: ")) << reply.error();
    }
}

TEST_F(ConfigCommands, InvalidArgumentsAreRefusedBeforeTheCommandRuns) {
    // Messages are compared whole here. A missing token and a null one differ: the first is
    // reported as absent, the second as a wrong type. Members inside config are named by their
    // path, as in config.theme, while malformed JSON and an array share one message.
    const struct {
        const char* command;
        const char* args;
        const char* expected;
    } cases[] = {
        {"set_config", "{}", "argumento inválido: config ausente"},
        {"set_config", R"({"config":"dark"})", "argumento inválido: config deve ser um objeto"},
        {"set_config", R"({"config":{"theme":1}})", "argumento inválido: config.theme deve ser texto"},
        {"set_config", R"({"config":{"sendOnEnter":"yes"}})",
         "argumento inválido: config.sendOnEnter deve ser booleano"},
        {"save_token", "{}", "argumento inválido: token ausente"},
        {"save_token", R"({"token":42})", "argumento inválido: token deve ser texto"},
        {"save_token", R"({"token":null})", "argumento inválido: token deve ser texto"},
        {"get_config", "[]", "argumento inválido: os argumentos devem ser um objeto JSON"},
        {"load_token", "{not json", "argumento inválido: os argumentos devem ser um objeto JSON"},
        {"format_disk", "{}", "comando desconhecido: format_disk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args);
        const auto reply = run(c.command, c.args);
        ASSERT_FALSE(reply.ok());
        EXPECT_EQ(reply.error(), c.expected);
    }
    // Neither the vault nor the disk was touched by any of the cases, so the arguments are checked
    // before the data folder is created.
    EXPECT_EQ(vault.calls, 0);
    EXPECT_FALSE(std::filesystem::exists(dataDir()));
}

}  // namespace
}  // namespace korvel::testing
