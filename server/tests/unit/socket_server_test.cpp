/*
 * Exercises one namespace of the socket server without a network. connect makes a socket on an
 * engine session of its own, nsp_.add connects it, and sent_to polls that session to compare the
 * exact packets queued for the client. Packets in one payload are joined by the 0x1e character,
 * and polling takes them out, so a second sent_to shows only what came later.
 */
#include "realtime/socket_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

namespace korvel::realtime {
namespace {

namespace asio = boost::asio;

// Sockets of one namespace on connections nobody reads but the test, through their long-polling queue.
class NamespaceTest : public ::testing::Test {
  protected:
    // Only builds the socket; a test must pass it to nsp_.add to connect it. Session and socket
    // are stored at the same index, which is how sent_to finds one from the other.
    std::shared_ptr<Socket> connect() {
        auto session = std::make_shared<EngineSession>(asio::make_strand(io_), random_id(), EngineOptions{},
                                                       [](const std::string&) {});
        sessions_.push_back(session);
        sockets_.push_back(std::make_shared<Socket>(nsp_, session, Json::object()));
        return sockets_.back();
    }

    // What the connection of `socket` carries to its client now, as a long-polling payload (it must carry
    // something: an empty queue would leave the poll waiting).
    std::string sent_to(const Socket& socket) {
        const auto at =
            std::ranges::find_if(sockets_, [&socket](const auto& s) { return s.get() == &socket; });
        // A socket that did not come from connect gives an index past the end, and at() throws.
        const auto session = sessions_.at(static_cast<std::size_t>(at - sockets_.begin()));
        std::string payload;
        // The coroutine writes to locals of this function, and the time limit below ends the wait
        // if the queue is empty.
        asio::co_spawn(
            io_, [&]() -> asio::awaitable<void> { payload = (co_await session->poll()).value_or(""); },
            asio::detached);
        io_.restart();
        io_.run_for(std::chrono::milliseconds(200));
        return payload;
    }

    // Declared first and so destroyed last, after the sessions whose strands run on it. nsp_
    // refers into server_, which must come before it.
    asio::io_context io_;
    SocketServer server_;
    Namespace& nsp_ = server_.of("/");
    std::vector<std::shared_ptr<EngineSession>> sessions_;
    std::vector<std::shared_ptr<Socket>> sockets_;
};

TEST_F(NamespaceTest, AServerEventIsAcknowledgedOnceByItsId) {
    auto socket = connect();
    nsp_.add(socket);
    std::vector<Json> answers;
    // An emit with a callback takes an acknowledgement id, counted from 0. It is written between
    // the packet type and the data: 42, then 0, gives 420[...], while the emit without a callback
    // stays 42[...].
    socket->emit("confirm", Json::array({"a", 1}),
                 [&answers](Json args) { answers.push_back(std::move(args)); });
    socket->emit("tell", Json::array({"b"}));

    EXPECT_EQ(sent_to(*socket), "40{\"sid\":\"" + socket->id() +
                                    "\"}\x1e"
                                    "420[\"confirm\",\"a\",1]\x1e"
                                    "42[\"tell\",\"b\"]");
    // An id that was never given out is ignored, and so is the second answer to id 0: the callback
    // runs once.
    socket->receive_ack(7, Json::array({"unknown id"}));
    socket->receive_ack(0, Json::array({"ok"}));
    socket->receive_ack(0, Json::array({"again"}));
    EXPECT_EQ(answers, std::vector<Json>{Json::array({"ok"})});
}

TEST_F(NamespaceTest, AnEventHandlerThatThrowsAnswersItsAcknowledgementWithAnError) {
    nsp_.on("fails", [](Socket&, Json, Ack) { throw std::runtime_error("broken"); });
    nsp_.on("answers then fails", [](Socket&, Json, Ack ack) {
        ack(Json::array({"done"}));
        throw std::runtime_error("broken after answering");
    });
    auto socket = connect();
    nsp_.add(socket);
    // The exception stays inside dispatch and becomes the answer to id 3, packet 43 followed by 3.
    // The same event without an id has nobody to answer and sends nothing.
    nsp_.dispatch(*socket, Json::array({"fails"}), 3);
    nsp_.dispatch(*socket, Json::array({"fails"}), std::nullopt);
    // The handler had already answered id 4 when it threw, so no error follows the first answer.
    nsp_.dispatch(*socket, Json::array({"answers then fails"}), 4);
    EXPECT_EQ(sent_to(*socket), "40{\"sid\":\"" + socket->id() +
                                    "\"}\x1e"
                                    "433[{\"error\":\"Erro interno do servidor.\"}]\x1e"
                                    "434[\"done\"]");
}

TEST_F(NamespaceTest, RoomsJoinedWhileAdmittedTakeEffectAtConnectAndNotAfterLeaving) {
    auto early = connect();
    // Joining before the socket is connected is only remembered, and nsp_.add puts it into effect.
    // The event sent in between is lost to this socket.
    early->join("conv:1");
    nsp_.emit({"conv:1"}, "before-connect", Json::array());
    EXPECT_FALSE(early->in_room("conv:1"));  // not a member of anything until connected

    nsp_.add(early);
    EXPECT_TRUE(early->in_room("conv:1"));
    auto other = connect();
    nsp_.add(other);
    nsp_.emit({"conv:1"}, "in-room", Json::array());
    nsp_.emit({other->id()}, "just-you", Json::array());  // a socket's id names a room of its own

    const auto connected = "40{\"sid\":\"" + early->id() + "\"}";
    EXPECT_EQ(sent_to(*early), connected + "\x1e" + "42[\"in-room\"]");
    EXPECT_EQ(sent_to(*other), "40{\"sid\":\"" + other->id() + "\"}\x1e" + "42[\"just-you\"]");

    nsp_.remove(*early, "gone");
    early->join("conv:2");  // a late join of a socket that left changes nothing
    EXPECT_FALSE(early->in_room("conv:2"));
    nsp_.emit({"conv:1", "conv:2"}, "after-leaving", Json::array());
    // An empty room list means every connected socket of the namespace.
    nsp_.emit({}, "everyone", Json::array());
    EXPECT_EQ(sent_to(*other), "42[\"everyone\"]");
}

}  // namespace
}  // namespace korvel::realtime
