// Events a client sends, declared with a payload type and a guard: what does not read or comes from someone
// without the right is refused before the handler, on a connection that stays open; what passes reaches the
// handler once.
#include "realtime/event_routes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <set>

namespace korvel::realtime {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// The lookup below lets this user into group 1 alone; the other user is refused by it for any
// group.
constexpr std::int64_t kMember = 7;
constexpr std::int64_t kStranger = 8;

// The group an event names: its first argument, a number.
struct NamedGroup {
    std::int64_t id;

    // The arguments come without the event's name: a dispatch of ["group:poke", 1] is read here as
    // [1]. Only the first one is looked at, and the text "1" is not taken for a number.
    static std::optional<NamedGroup> parse(const Json& args) {
        if (!args.is_array() || args.empty() || !args[0].is_number_integer()) return std::nullopt;
        return NamedGroup{args[0].get<std::int64_t>()};
    }
};

class EventRoutes : public ::testing::Test {
  protected:
    EventRoutes() {
        // The guard has two steps. The first asks the socket whether it already sits in the
        // group's room; if not, the second looks the user up and returns nothing to let the event
        // pass, or the text of the refusal.
        add_event<NamedGroup>(
            nsp_, {pool_, io_.get_executor()},
            {"group:poke", "Pedido inválido.",
             EventGuard<NamedGroup>{
                 "group_member(payload)",
                 [](const Socket& socket, const NamedGroup& group) {
                     return socket.in_room("group:" + std::to_string(group.id));
                 },
                 [this](std::int64_t user_id, const NamedGroup& group) -> std::optional<std::string> {
                     // Counted so that tests can tell a refusal at parsing, or a pass by room,
                     // from one that needed the lookup.
                     ++lookups_;
                     if (group.id == 1 && user_id == kMember) return std::nullopt;
                     return "Sem acesso ao grupo.";
                 }},
             [this](Socket& socket, const NamedGroup& group) {
                 reached_.push_back({*socket.user_id(), group.id});
                 // What the handler returns becomes the answer the client gets, so group 1 is
                 // answered with [{"poked":1}].
                 return Json{{"poked", group.id}};
             }});
    }

    // Makes a signed-in socket that is already connected. The session is stored before the socket
    // is added, because next_sent finds it by the socket's address and throws for one it does not
    // know.
    std::shared_ptr<Socket> connect(std::int64_t user_id) {
        auto session = std::make_shared<EngineSession>(asio::make_strand(io_), random_id(), EngineOptions{},
                                                       [](const std::string&) {});
        auto socket = std::make_shared<Socket>(nsp_, session, Json::object());
        socket->set_user_id(user_id);
        sessions_[socket.get()] = session;
        nsp_.add(socket);
        // Taken off here, so that the next packet a test reads is the answer to its own event.
        next_sent(*socket);  // the connect packet
        return socket;
    }

    // What the socket's connection carries next, once it carries something.
    std::string next_sent(const Socket& socket) {
        std::optional<std::string> payload;
        asio::co_spawn(
            io_,
            [&payload, session = sessions_.at(&socket)]() -> asio::awaitable<void> {
                payload = (co_await session->poll()).value_or("");
            },
            asio::detached);
        // An io_context that has run out of work stays stopped, and run_for would return at once
        // without this restart.
        io_.restart();
        // The loop runs in short slices until a payload arrives. The deadline turns an answer that
        // never comes into the text "nothing sent" and a failed comparison, not a hang.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!payload && std::chrono::steady_clock::now() < deadline) io_.run_for(10ms);
        return payload.value_or("nothing sent");
    }

    // First of the members, so it is destroyed last, after the pool, the server and the sessions
    // that use it.
    asio::io_context io_;
    BlockingPool pool_{1};
    SocketServer server_;
    Namespace& nsp_ = server_.of("/");
    std::map<const Socket*, std::shared_ptr<EngineSession>> sessions_;
    // Atomic, so the count holds whichever thread the lookup runs on.
    std::atomic<int> lookups_{0};
    std::vector<std::pair<std::int64_t, std::int64_t>> reached_;
};

TEST_F(EventRoutes, ARefusedEventNeverReachesTheHandlerAndTheConnectionStaysOpen) {
    struct Case {
        const char* what;
        std::int64_t sender;
        Json args;
        // Only the part after the acknowledgement number; the test puts the packet type and the
        // number in front.
        std::string answer;
        int lookups;
    };
    const std::vector<Case> cases{
        {"no argument", kMember, Json::array(), R"([{"error":"Pedido inválido."}])", 0},
        {"an id as text", kMember, Json::array({"1"}), R"([{"error":"Pedido inválido."}])", 0},
        {"an object", kMember, Json::array({Json::object()}), R"([{"error":"Pedido inválido."}])", 0},
        {"a stranger to the group", kStranger, Json::array({1}), R"([{"error":"Sem acesso ao grupo."}])", 1},
        {"a member of another group", kMember, Json::array({2}), R"([{"error":"Sem acesso ao grupo."}])", 1},
    };
    // Goes up with each case, so an answer carrying the number of an earlier event would not
    // match.
    std::uint64_t ack = 0;
    for (const auto& c : cases) {
        auto socket = connect(c.sender);
        lookups_ = 0;
        Json data = c.args;
        // Puts the event's name in front of the arguments, as a client sends it: [2] becomes
        // ["group:poke", 2].
        data.insert(data.begin(), "group:poke");
        nsp_.dispatch(*socket, std::move(data), ++ack);
        // The 4 is an Engine.IO message and the 3 a Socket.IO acknowledgement, so the first case
        // expects 431 followed by the error.
        EXPECT_EQ(next_sent(*socket), "43" + std::to_string(ack) + c.answer) << c.what;
        EXPECT_EQ(lookups_, c.lookups) << c.what;
        EXPECT_TRUE(nsp_.connected(*socket)) << c.what;
    }
    // The list is not cleared between cases, so this one check covers them all.
    EXPECT_TRUE(reached_.empty());
}

TEST_F(EventRoutes, AnEventThatPassesReachesTheHandlerOnce) {
    auto socket = connect(kMember);
    nsp_.dispatch(*socket, Json::array({"group:poke", 1}), 5);
    // Packet type 43, then the acknowledgement number 5, then the answer.
    EXPECT_EQ(next_sent(*socket), R"(435[{"poked":1}])");
    EXPECT_EQ(lookups_, 1);
    EXPECT_EQ(reached_, (std::vector<std::pair<std::int64_t, std::int64_t>>{{kMember, 1}}));

    // Without an answer asked for, the handler still runs, once.
    nsp_.dispatch(*socket, Json::array({"group:poke", 1}), std::nullopt);
    nsp_.dispatch(*socket, Json::array({"group:poke", 1}), 6);
    // The next packet belongs to number 6, which shows that the event without a number was
    // answered with nothing.
    EXPECT_EQ(next_sent(*socket), R"(436[{"poked":1}])");
    EXPECT_EQ(reached_.size(), 3u);
}

TEST_F(EventRoutes, ASocketSeatedInTheRoomPassesWithoutALookup) {
    auto socket = connect(kStranger);
    // The lookup would refuse this user for group 3, so the seat in the room is the only thing
    // that can let the event pass.
    socket->join("group:3");
    nsp_.dispatch(*socket, Json::array({"group:poke", 3}), 1);
    EXPECT_EQ(next_sent(*socket), R"(431[{"poked":3}])");
    EXPECT_EQ(lookups_, 0);
    EXPECT_EQ(reached_, (std::vector<std::pair<std::int64_t, std::int64_t>>{{kStranger, 3}}));
}

}  // namespace
}  // namespace korvel::realtime
