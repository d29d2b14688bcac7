#include <gtest/gtest.h>

#include "realtime/engine_packet.h"
#include "realtime/socket_packet.h"

namespace korvel::realtime {
namespace {

TEST(EnginePayload, RoundTripsTextAndBinaryPackets) {
    const std::vector<EnginePacket> packets = {
        {EngineType::Message, "hello", false},
        EnginePacket::bytes(std::string("\x01\x02\x03\x04", 4)),
        {EngineType::Ping, "", false},
        EnginePacket::text("é\x1f"),
    };
    const auto payload = encode_payload(packets);
    EXPECT_EQ(payload,
              "4hello\x1e"
              "bAQIDBA==\x1e"
              "2\x1e"
              "4é\x1f");
    EXPECT_EQ(decode_payload(payload), packets);
}

TEST(EnginePayload, RejectsMalformedPayloads) {
    for (std::string_view bad : {"", "abc", "4ok\x1e",
                                 "\x1e"
                                 "4ok",
                                 "9", "b!!!!", "bAQID=A"}) {
        EXPECT_FALSE(decode_payload(bad).has_value()) << bad;
    }
}

TEST(EngineFrame, DecodesEveryTypeAndRejectsUnknownOnes) {
    EXPECT_EQ(decode_frame("2probe", false), (EnginePacket{EngineType::Ping, "probe", false}));
    EXPECT_EQ(decode_frame("6", false), (EnginePacket{EngineType::Noop, "", false}));
    EXPECT_EQ(decode_frame("7", true), EnginePacket::bytes("7"));
    EXPECT_FALSE(decode_frame("", false));
    EXPECT_FALSE(decode_frame("7x", false));
    EXPECT_EQ(encode_text_frame({EngineType::Pong, "probe", false}), "3probe");
}

struct DecodeCase {
    std::string_view text;
    SocketType type;
    std::string nsp;
    std::optional<std::uint64_t> id;
    std::optional<Json> data;
    std::size_t attachments;
};

TEST(SocketPacket, DecodesEachPart) {
    const DecodeCase cases[] = {
        {"0", SocketType::Connect, "/", {}, {}, 0},
        {"0/admin,{\"token\":\"x\"}", SocketType::Connect, "/admin", {}, Json{{"token", "x"}}, 0},
        {"1/admin,", SocketType::Disconnect, "/admin", {}, {}, 0},
        {"2[\"hi\",1]", SocketType::Event, "/", {}, Json::array({"hi", 1}), 0},
        {"2/chat,12[\"hi\"]", SocketType::Event, "/chat", 12, Json::array({"hi"}), 0},
        {"3/chat,7[]", SocketType::Ack, "/chat", 7, Json::array(), 0},
        {"4{\"message\":\"no\"}", SocketType::ConnectError, "/", {}, Json{{"message", "no"}}, 0},
        {"51-[\"up\",{\"_placeholder\":true,\"num\":0}]",
         SocketType::BinaryEvent,
         "/",
         {},
         Json::array({"up", {{"_placeholder", true}, {"num", 0}}}),
         1},
        {"62-/x,3[]", SocketType::BinaryAck, "/x", 3, Json::array(), 2},
    };
    for (const auto& expected : cases) {
        auto packet = decode_socket_packet(expected.text);
        ASSERT_TRUE(packet.has_value()) << expected.text;
        EXPECT_EQ(packet->type, expected.type) << expected.text;
        EXPECT_EQ(packet->nsp, expected.nsp) << expected.text;
        EXPECT_EQ(packet->id, expected.id) << expected.text;
        EXPECT_EQ(packet->data, expected.data) << expected.text;
        EXPECT_EQ(packet->attachments, expected.attachments) << expected.text;
    }
}

TEST(SocketPacket, RejectsMalformedPackets) {
    for (std::string_view bad : {
             "",                              // no type
             "7[\"x\"]",                      // unknown type
             "2",                             // event without data
             "2[]",                           // event without a name
             "2[1]",                          // event name not text
             "2{\"a\":1}",                    // event data not a list
             "2[\"x\"",                       // truncated JSON
             "0[1]",                          // connect data not an object
             "1{}",                           // disconnect with data
             "3[1]",                          // ack without id
             "5[\"x\"]",                      // binary event without a count
             "5a-[\"x\"]",                    // bad count
             "599999-[\"x\"]",                // too many attachments
             "299999999999999999999[\"x\"]",  // id overflow
         }) {
        EXPECT_FALSE(decode_socket_packet(bad).has_value()) << bad;
    }
    EXPECT_FALSE(decode_socket_packet("2[\"x\"," + std::string(100, '[') + std::string(100, ']') + "]"));
}

TEST(SocketPacket, EncodesBinaryValuesAsPlaceholdersAndAttachments) {
    const Json data =
        Json::array({"file", Json{{"name", "a"}, {"bytes", Json::binary({1, 2})}}, Json::binary({3})});
    const auto encoded = encode_socket_packet(
        {.type = SocketType::Event, .nsp = "/up", .id = 4, .data = data, .attachments = 0});
    EXPECT_EQ(encoded.text,
              "52-/up,4[\"file\",{\"name\":\"a\",\"bytes\":{\"_placeholder\":true,\"num\":0}},"
              "{\"_placeholder\":true,\"num\":1}]");
    EXPECT_EQ(encoded.attachments, (std::vector<std::string>{std::string("\x01\x02", 2), "\x03"}));

    auto decoded = decode_socket_packet(encoded.text);
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(attach_binaries(*decoded, encoded.attachments));
    EXPECT_EQ(decoded->type, SocketType::Event);
    EXPECT_EQ(decoded->data, data);
}

TEST(SocketPacket, KeepsKeyOrderAndOmitsTheDefaultNamespace) {
    const auto encoded = encode_socket_packet({.type = SocketType::Ack,
                                               .nsp = "/",
                                               .id = 0,
                                               .data = Json::parse(R"([{"z":1,"a":2}])"),
                                               .attachments = 0});
    EXPECT_EQ(encoded.text, R"(30[{"z":1,"a":2}])");
}

TEST(SocketPacket, RefusesAttachmentsThatDoNotMatch) {
    auto wrong_count = decode_socket_packet(R"(51-["x",{"_placeholder":true,"num":0}])");
    ASSERT_TRUE(wrong_count);
    EXPECT_FALSE(attach_binaries(*wrong_count, {}));
    auto out_of_range = decode_socket_packet(R"(51-["x",{"_placeholder":true,"num":1}])");
    ASSERT_TRUE(out_of_range);
    EXPECT_FALSE(attach_binaries(*out_of_range, {"a"}));
}

}  // namespace
}  // namespace korvel::realtime
