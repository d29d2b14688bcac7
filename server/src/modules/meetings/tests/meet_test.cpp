#include <gtest/gtest.h>

#include <set>

#include "modules/accounts/sql_account_store.h"
#include "modules/meetings/ice_servers.h"
#include "modules/meetings/meet_room_store.h"
#include "modules/meetings/meeting_address.h"
#include "modules/meetings/room_codes.h"
#include "support/new_person.h"
#include "support/test_database.h"

namespace korvel::meetings {
namespace {

TEST(RoomCodes, FreshCodesHaveTheCodeShapeAndDoNotRepeat) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const auto code = new_room_code();
        ASSERT_TRUE(looks_like_room_code(code)) << code;
        ASSERT_TRUE(seen.insert(code).second) << "repeated " << code;
    }
}

TEST(RoomCodes, OnlyTheCodeShapeIsAccepted) {
    EXPECT_TRUE(looks_like_room_code("k3f9-x0qa-7mzc-p2hd"));
    for (const char* text :
         {"", "k3f9-x0qa-7mzc", "k3f9-x0qa-7mzc-p2hd-", "K3F9-X0QA-7MZC-P2HD", "k3f9x0qa-7mzc-p2hd-",
          "k3f9-x0qa-7mzc_p2hd", "k3f9-x0qa-7mzc-p2h/", "../../../etc/passwd", "k3f9-x0qa-7mzc-p2h\xc3"}) {
        EXPECT_FALSE(looks_like_room_code(text)) << text;
    }
}

// The expected credential is HMAC-SHA1 worked out apart from this code:
//   printf '%s' 1700000000:42 | openssl dgst -sha1 -hmac korvel-turn-secret -binary | base64
TEST(TurnCredentials, SignTheExpiryAndUserWithTheSharedSecret) {
    const auto credential = turn_credential("korvel-turn-secret", 1700000000, "42");
    EXPECT_EQ(credential.username, "1700000000:42");
    EXPECT_EQ(credential.credential, "d3Vthx7s6MPjJc5ckDGB/1OO/ZQ=");
}

TEST(IceServers, ListTheConfiguredServersWithACredentialValidForTheLifetime) {
    IceSettings settings;
    EXPECT_EQ(ice_servers(settings, 1000, "u"), nlohmann::json::array());

    settings.stun_urls = {"stun:stun.example.test:3478"};
    settings.turn_urls = {"turn:turn.example.test:3478"};
    EXPECT_EQ(ice_servers(settings, 1000, "u"),
              nlohmann::json::parse(R"([{"urls":["stun:stun.example.test:3478"]}])"))
        << "a TURN server without the shared secret is left out";

    settings.turn_secret = "korvel-turn-secret";
    settings.turn_ttl = std::chrono::seconds(600);
    const auto servers = ice_servers(settings, 1000, "u");
    ASSERT_EQ(servers.size(), 2u);
    const auto expected = turn_credential("korvel-turn-secret", 1600, "u");
    EXPECT_EQ(servers[1]["urls"], nlohmann::json::array({"turn:turn.example.test:3478"}));
    EXPECT_EQ(servers[1]["username"], "1600:u");
    EXPECT_EQ(servers[1]["credential"], expected.credential);
}

TEST(MeetRoomStore, OneRoomPerKeyAndOnlyIssuedCodesExist) {
    korvel::testing::TestDatabase db;
    accounts::SqlAccountStore storage(*db);
    const auto user = storage.create_user(korvel::testing::new_person("a@x.test"));
    MeetRoomStore rooms(*db);

    const auto first = rooms.room_for_key("agenda-7", "Reunião", user);
    EXPECT_TRUE(looks_like_room_code(first));
    EXPECT_EQ(rooms.room_for_key("agenda-7", "Outro título", user), first);
    EXPECT_EQ(MeetRoomStore(*db).room_for_key("agenda-7", "", user), first) << "kept in the database";
    const auto other = rooms.room_for_key("meeting-7", "Reunião", user);
    EXPECT_NE(other, first);

    ASSERT_TRUE(rooms.find(first).has_value());
    EXPECT_EQ(rooms.find(first)->key, "agenda-7");
    EXPECT_EQ(rooms.find(first)->created_by, user);
    EXPECT_EQ(rooms.find(other)->key, "meeting-7");
    EXPECT_FALSE(rooms.find(new_room_code()).has_value());

    // Forgetting a key retires its code for good; the key gets a fresh one.
    rooms.forget("agenda-7");
    EXPECT_FALSE(rooms.find(first).has_value());
    const auto rotated = rooms.room_for_key("agenda-7", "Reunião", user);
    EXPECT_NE(rotated, first);
    EXPECT_TRUE(rooms.find(rotated).has_value());
    EXPECT_TRUE(rooms.find(other).has_value());
}

TEST(MeetingAddress, IsThePublicAddressWhenSet) {
    const MeetingAddress address("https://korvel.example.org", "0.0.0.0", 8080);
    EXPECT_EQ(address.for_request({"10.0.0.5", 8080}), "https://korvel.example.org/meet");
    EXPECT_TRUE(address.is_own("https://korvel.example.org/meet"));
    EXPECT_FALSE(address.is_own("http://10.0.0.5:8080/meet"));
}

TEST(MeetingAddress, OtherwiseTheAddressTheRequestReachedAndNothingForeign) {
    const MeetingAddress address(std::nullopt, "127.0.0.1", 8080);
    EXPECT_EQ(address.for_request({"127.0.0.1", 8080}), "http://127.0.0.1:8080/meet");
    EXPECT_EQ(address.for_request({"::1", 8080}), "http://[::1]:8080/meet");
    for (const auto* own : {"http://127.0.0.1:8080/meet"}) EXPECT_TRUE(address.is_own(own)) << own;
    for (const auto* foreign :
         {"http://127.0.0.2:8080/meet", "http://127.0.0.1:8081/meet", "https://127.0.0.1:8080/meet",
          "http://127.0.0.1:8080/meet/x", "http://evil.example:8080/meet", "http://127.0.0.1:80800/meet",
          "http://127.0.0.1:/meet", "http://127.0.0.1:8080", "", "http://127.0.0.1:8080@evil.example/meet"}) {
        EXPECT_FALSE(address.is_own(foreign)) << foreign;
    }
}

TEST(MeetingAddress, ListeningEverywhereAdmitsOnlyThisMachinesAddresses) {
    const MeetingAddress address(std::nullopt, "0.0.0.0", 8080);
    EXPECT_TRUE(address.is_own("http://127.0.0.1:8080/meet"));
    EXPECT_FALSE(address.is_own("http://192.0.2.1:8080/meet")) << "a documentation address is nobody's";
}

}  // namespace
}  // namespace korvel::meetings
