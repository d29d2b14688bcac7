/*
 * Checks the envelope codec that carries realtime events between nodes, and that a broker delivers
 * to its own process. sample_emit supplies the message for the round trip, for the damaged frames
 * and for publishing. The broker test runs the same steps on the in-process and the Redis broker,
 * the latter pointed at a closed port.
 */
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "realtime/broker/broker.h"
#include "realtime/broker/envelope.h"
#include "realtime/broker/redis_broker.h"

namespace korvel::realtime {
namespace {

Envelope sample_emit() {
    Envelope envelope;
    envelope.origin = "node-a";
    envelope.nsp = "/meet";
    envelope.rooms = {"conv:7", "user:3"};
    envelope.except = "socket-1";
    envelope.event = "korvel:typing";
    // The arguments are chosen to be easy to lose: keys out of alphabetical order, text beyond
    // ASCII, binary with bytes that are not valid UTF-8, and a null.
    envelope.args = Json::array({Json{{"zeta", 1}, {"alpha", "á"}}, Json::binary({0, 1, 254, 255}), nullptr});
    return envelope;
}

TEST(Envelope, RoundTripKeepsBinaryArgumentsAndKeyOrder) {
    const auto original = sample_emit();
    const auto decoded = decode_envelope(encode_envelope(original));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->kind, EnvelopeKind::Emit);
    EXPECT_EQ(decoded->origin, original.origin);
    EXPECT_EQ(decoded->nsp, original.nsp);
    EXPECT_EQ(decoded->rooms, original.rooms);
    EXPECT_EQ(decoded->except, original.except);
    EXPECT_EQ(decoded->event, original.event);
    EXPECT_EQ(decoded->args, original.args);
    ASSERT_TRUE(decoded->args[1].is_binary());
    // zeta was inserted first although alpha sorts before it, so this fails if the keys get sorted
    // on the way.
    EXPECT_EQ(decoded->args[0].begin().key(), "zeta");
}

TEST(Envelope, RoundTripOfRoomMoves) {
    // These kinds use `room`, which the emit sample leaves unset, next to the `rooms` list.
    for (auto kind : {EnvelopeKind::Join, EnvelopeKind::Leave, EnvelopeKind::Disconnect}) {
        Envelope envelope;
        envelope.kind = kind;
        envelope.rooms = {"user:3"};
        envelope.room = "conv:9";
        const auto decoded = decode_envelope(encode_envelope(envelope));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->kind, kind);
        EXPECT_EQ(decoded->rooms, envelope.rooms);
        EXPECT_EQ(decoded->room, "conv:9");
    }
}

TEST(Envelope, MalformedFramesAreRefused) {
    // Decodes a good frame, changes or removes one key and encodes it again, so a refusal can be
    // traced to that key.
    auto frame_with = [](const char* key, Json value) {
        Json frame = Json::from_msgpack(encode_envelope(sample_emit()));
        if (value.is_discarded()) {
            frame.erase(key);
        } else {
            frame[key] = std::move(value);
        }
        std::string bytes;
        Json::to_msgpack(frame, bytes);
        return bytes;
    };
    // Marks "remove the key". A null would not do, since it is a value a frame can hold.
    const Json missing(Json::value_t::discarded);
    // The byte 0xc1 is one MessagePack reserves as unused, and the truncated case cuts a valid
    // frame after 20 bytes. The name of each case is printed when its frame is wrongly accepted.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"not MessagePack", "\xc1garbage"},
        {"JSON text", R"({"kind":"emit"})"},
        {"truncated", encode_envelope(sample_emit()).substr(0, 20)},
        {"unknown kind", frame_with("kind", "broadcast")},
        {"no kind", frame_with("kind", missing)},
        {"args not a list", frame_with("args", Json{{"a", 1}})},
        {"a room that is not text", frame_with("rooms", Json::array({"conv:1", 2}))},
        {"no origin", frame_with("origin", missing)},
        {"namespace not text", frame_with("nsp", 5)},
    };
    for (const auto& [name, bytes] : cases) EXPECT_FALSE(decode_envelope(bytes)) << name;
}

// A port nothing listens on: bound, then released.
std::uint16_t closed_port() {
    boost::asio::io_context io;
    // Port 0 lets the system choose a free port; the acceptor closes when the function returns.
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::address_v4::loopback(), 0});
    return acceptor.local_endpoint().port();
}

TEST(Broker, PublishDeliversLocallyOnceEvenWithRedisAway) {
    InProcessBroker in_process;
    RedisBroker redis_away({"127.0.0.1", closed_port()});
    // The handler stores into a list that is new for each broker, so the counts do not mix.
    for (Broker* broker : std::initializer_list<Broker*>{&in_process, &redis_away}) {
        std::vector<Envelope> delivered;
        broker->start([&delivered](Envelope envelope) { delivered.push_back(std::move(envelope)); });
        for (int i = 0; i < 3; ++i) broker->publish(sample_emit());
        // Checked straight after the last publish without waiting, so local delivery must be
        // finished when publish returns. More than 3 would mean an envelope was delivered twice.
        ASSERT_EQ(delivered.size(), 3u);
        EXPECT_EQ(delivered[0].args, sample_emit().args);
    }
}

}  // namespace
}  // namespace korvel::realtime
