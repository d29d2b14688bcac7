/*
 * Keeps the JSON command catalogue and the implemented host commands in step, walking first from
 * the code to the catalogue and then back through the planned entries. A separate table pins down
 * which window labels are accepted.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "command_harness.h"
#include "window/labels.h"

namespace korvel::testing {
namespace {

// A missing file, bad JSON or an absent commands member throws here, which fails the calling test.
nlohmann::json catalogue() {
    std::ifstream file(KORVEL_COMMAND_CATALOGUE);
    return nlohmann::json::parse(file).at("commands");
}

class CommandCatalogue : public CommandTest {};

// The window operations are checked against the catalogue by the end-to-end test of the real program.
TEST_F(CommandCatalogue, EveryHostCommandIsOfferedToEveryWindowAndPlannedOnesAreUnknown) {
    const auto entries = catalogue();
    std::set<std::string> known;
    for (const auto name : commands::HostCommands::names()) {
        known.emplace(name);
        ASSERT_TRUE(entries.contains(name)) << name << " is missing from the catalogue";
        EXPECT_EQ(entries[std::string(name)]["status"], "offered") << name;
        EXPECT_EQ(entries[std::string(name)]["access"], "any") << name;
        // An array is refused as arguments, so each command can be shown to exist without carrying
        // out its work.
        const auto reply = run(name, "[]");
        ASSERT_FALSE(reply.ok()) << name;
        EXPECT_TRUE(reply.error().starts_with("argumento inválido")) << name << ": " << reply.error();
    }
    for (const auto& [name, entry] : entries.items()) {
        // Other statuses are skipped, so an offered entry that HostCommands lacks is not noticed
        // here.
        if (entry["status"] != "planned") continue;
        EXPECT_FALSE(known.contains(name)) << name << " is implemented but still marked planned";
        const auto reply = run(name, "{}");
        ASSERT_FALSE(reply.ok()) << name;
        EXPECT_EQ(reply.error(), "comando desconhecido: " + name);
    }
}

TEST(WindowLabels, OnlyTheUisOwnWindowKindsAreTrusted) {
    // The kinds match by prefix including the hyphen: call- passes with nothing after it, conv
    // without a hyphen does not. main must match whole and in lower case.
    const std::pair<const char*, bool> cases[] = {
        {"main", true},          {"conv-42", true}, {"call-sala-1", true}, {"fmaction-refazer-7", true},
        {"mtoast-call-9", true}, {"call-", true},   {"Main", false},       {"main2", false},
        {"evil", false},         {"conv", false},   {"toast-1", false},    {"", false},
    };
    for (const auto& [label, trusted] : cases) EXPECT_EQ(window::isTrustedLabel(label), trusted) << label;
}

}  // namespace
}  // namespace korvel::testing
