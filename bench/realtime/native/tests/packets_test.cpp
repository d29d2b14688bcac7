/*
 * Checks both directions of the packet code: how server frames are sorted into kinds with their
 * payload fields, and how outgoing packets are built. The incoming cases are tables of literal
 * frames run through classifyPacket, covering reordered, numeric, cut-short and foreign input. The
 * outgoing ones are compared as exact text, then parsed back to prove the escaping.
 */
#include "packets.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace korvel::load {
namespace {

// The channelId is expected to be empty for every kind but typing, and also for a typing frame
// whose id cannot be read.
struct Case {
    std::string frame;
    PacketKind kind;
    std::string channelId;
};

TEST(ClassifyPacket, ReadsWhatTheGeneratorActsOnAndNothingElse) {
    // An event prefix includes the closing quote and comma, so "korvel:typingx" does not pass for
    // typing. A '/' after the packet type names another namespace, which makes "41/admin," other
    // and not closed. The two-byte frame is given its length because a plain literal would end at
    // the NUL and only repeat the empty case.
    const Case cases[] = {
        {R"(0{"sid":"a","upgrades":[],"pingInterval":25000,"pingTimeout":20000})", PacketKind::open, ""},
        {"2", PacketKind::ping, ""},
        {"1", PacketKind::closed, ""},
        {R"(40{"sid":"x"})", PacketKind::connected, ""},
        {"40", PacketKind::connected, ""},
        {R"(40/admin,{"sid":"x"})", PacketKind::other, ""},
        {R"(44{"message":"Sessão expirada. Entre novamente."})", PacketKind::connectError, ""},
        {"41", PacketKind::closed, ""},
        {"41/admin,", PacketKind::other, ""},
        {R"(42["korvel:typing",{"channelId":"2","userId":"1","name":"Pessoa 1"}])", PacketKind::typing, "2"},
        // the id may come as a number, after other fields, and with spaces
        {R"(42["korvel:typing",{"userId":1,"channelId":17,"name":"P"}])", PacketKind::typing, "17"},
        {R"(42["korvel:typing",{"channelId" : "9"}])", PacketKind::typing, "9"},
        {R"(42["korvel:typing",{"channelId":5}])", PacketKind::typing, "5"},
        // cut short or without the id: an event with nothing to record
        {R"(42["korvel:typing",{"channelId":"2)", PacketKind::typing, ""},
        {R"(42["korvel:typing",{"channelId":)", PacketKind::typing, ""},
        {R"(42["korvel:typing",{"userId":"1"}])", PacketKind::typing, ""},
        {R"(42["korvel:typing",{"channelId"})", PacketKind::typing, ""},
        {R"(42["korvel:presence",{"userId":"3","status":"available","statusText":""}])", PacketKind::presence,
         ""},
        {R"(42["korvel:typingx",{"channelId":"2"}])", PacketKind::other, ""},
        {R"(42["korvel:message:new",{"channelId":"2"}])", PacketKind::other, ""},
        {R"(43["korvel:typing",{"channelId":"2"}])", PacketKind::other, ""},
        {"", PacketKind::other, ""},
        {"4", PacketKind::other, ""},
        {"6", PacketKind::other, ""},
        {std::string("\0\xff", 2), PacketKind::other, ""},
    };
    for (const auto& c : cases) {
        // The packet's views point into c.frame, which outlives them here; a temporary string
        // would leave them dangling.
        const auto packet = classifyPacket(c.frame);
        EXPECT_EQ(packet.kind, c.kind) << c.frame;
        EXPECT_EQ(packet.channelId, c.channelId) << c.frame;
    }
}

TEST(ClassifyPacket, ReadsWhoseAndWhichPresenceAnAnnouncementCarries) {
    struct PresenceCase {
        std::string frame;
        std::string userId;
        std::string status;
        std::string statusText;
    };
    // In the frame with "a\\" the first backslash skips the second, so the next quote closes the
    // string and both backslashes stay in the result. Where statusText is "status", the search
    // first meets that value, sees a comma instead of a colon, and goes on to the real key.
    const PresenceCase cases[] = {
        {R"(42["korvel:presence",{"userId":"3","status":"available","statusText":""}])", "3", "available",
         ""},
        // any order, a numeric id, spaces, escapes kept as they stand
        {R"(42["korvel:presence",{"statusText":"em \"aula\"", "status" : "busy","userId":7}])", "7", "busy",
         R"(em \"aula\")"},
        {R"(42["korvel:presence",{"statusText":"a\\","status":"dnd","userId":"4"}])", "4", "dnd", R"(a\\)"},
        // a value that reads like a key is not the key
        {R"(42["korvel:presence",{"statusText":"status","status":"away","userId":"userId"}])", "userId",
         "away", "status"},
        // cut short or missing: empty
        {R"(42["korvel:presence",{"userId":"3","status":"avail)", "3", "", ""},
        {R"(42["korvel:presence",{"userId":"3"}])", "3", "", ""},
        {R"(42["korvel:presence",{}])", "", "", ""},
    };
    for (const auto& c : cases) {
        const auto packet = classifyPacket(c.frame);
        // The kind comes from the prefix alone, so it stays presence even when each field is
        // missing.
        EXPECT_EQ(packet.kind, PacketKind::presence) << c.frame;
        EXPECT_EQ(packet.userId, c.userId) << c.frame;
        EXPECT_EQ(packet.status, c.status) << c.frame;
        EXPECT_EQ(packet.statusText, c.statusText) << c.frame;
    }
}

TEST(OutgoingPackets, AreSocketIoTextPacketsWithJsonEscapedContent) {
    EXPECT_EQ(connectPacket("abc-_1"), R"(40{"token":"abc-_1"})");
    EXPECT_EQ(subscribePacket("2"), R"(42["korvel:subscribe","2"])");
    // Holds a quote and a backslash, the characters that would break the JSON if they were joined
    // in unescaped.
    const std::string odd = "a\"b\\c";
    // Dropping the two type digits leaves plain JSON to parse.
    EXPECT_EQ(nlohmann::json::parse(connectPacket(odd).substr(2)).at("token"), odd);
    EXPECT_EQ(nlohmann::json::parse(subscribePacket(odd).substr(2)).at(1), odd);
}

}  // namespace
}  // namespace korvel::load
