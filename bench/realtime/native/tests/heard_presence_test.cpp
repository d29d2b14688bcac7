/*
 * Feeds presence announcements to HeardPresence and checks which it reports as repeats of the same
 * person's last one. The tests pass a PresenceNames into each call, so one table of names can
 * serve several sockets while each HeardPresence remembers what it heard itself. Calls change that
 * memory, so the order of expectations is part of each test.
 */
#include "heard_presence.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel::load {
namespace {

struct Heard {
    std::string userId;
    std::string status;
    std::string statusText;
    bool repeats;
};

TEST(HeardPresence, CountsOnlyThePersonsLastPresenceHeardAgain) {
    PresenceNames names;
    HeardPresence socket;
    // One socket hears the rows in order, so an expected answer depends on the rows above it and a
    // row cannot be moved alone.
    const Heard
        sequence[] =
            {
                {"3", "available", "", false},
                {"4", "available", "", false},  // another person, same presence
                {"3", "available", "", true},
                {"3", "available", "", true},
                {"3", "offline", "", false},
                {"3", "available", "", false},         // back again: a change, not a repeat
                {"3", "available", "em aula", false},  // the status line alone changed
                {"3", "available", "em aula", true},
                {"4", "available", "", true},  // unchanged since 4's last, whatever was heard of 3 between
                {"", "available", "", false},  // no id is a person of its own
                {"", "available", "", true},
            };
    for (const auto& heard : sequence) {
        EXPECT_EQ(socket.repeats(names, heard.userId, heard.status, heard.statusText), heard.repeats)
            << heard.userId << ' ' << heard.status << ' ' << heard.statusText;
    }
}

TEST(HeardPresence, EachSocketHearsForItself) {
    PresenceNames names;
    HeardPresence first;
    HeardPresence second;
    EXPECT_FALSE(first.repeats(names, "3", "available", ""));
    EXPECT_FALSE(second.repeats(names, "3", "available", ""));
    EXPECT_FALSE(second.repeats(names, "3", "offline", ""));
    // The second socket's "offline" must leave the first one's memory at "available".
    EXPECT_TRUE(first.repeats(names, "3", "available", ""));
}

TEST(HeardPresence, PeoplePastTheBoundGoUnchecked) {
    PresenceNames names;
    HeardPresence socket;
    for (std::size_t id = 0; id < PresenceNames::kMaxPeople; ++id) {
        // Numbers are handed out from 0 in order of first sight, so "7" becomes person 7.
        ASSERT_EQ(names.person(std::to_string(id)), id);
    }
    EXPECT_EQ(names.person("one more"), std::nullopt);
    EXPECT_EQ(names.person("7"), 7U);
    EXPECT_FALSE(socket.repeats(names, "one more", "available", ""));
    // Still false on an identical second call, since a person without a number is never counted as
    // repeating.
    EXPECT_FALSE(socket.repeats(names, "one more", "available", ""));
    EXPECT_FALSE(socket.repeats(names, "7", "available", ""));
    EXPECT_TRUE(socket.repeats(names, "7", "available", ""));
}

}  // namespace
}  // namespace korvel::load
