/*
 * Puts sockets through the session guard on a real socket server, with the sessions held in
 * memory. A test issues a token, sends a socket carrying it through admission into the namespace,
 * ends sessions and then looks at which sockets are still connected. Work queued on io_ moves only
 * while a test runs the loop, so a test has to run it again after ending a session and before
 * checking that a socket closed.
 */
#include "modules/accounts/session_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <map>
#include <mutex>

#include "modules/accounts/session_tokens.h"

namespace korvel::accounts {
namespace {

namespace asio = boost::asio;
using realtime::Json;
using realtime::Socket;

constexpr std::int64_t kReset = 2;  // the person whose password is reset

// Sessions in memory; ending a person's sessions is what a password reset does to the database.
class MemorySessions : public SessionStore {
  public:
    void create_session(const SessionRecord& session) override {
        std::lock_guard lock(mutex_);
        sessions_[session.token_hash] = session;
        // A running count and not created_at gives the order, so sessions issued within the same
        // millisecond still have an oldest.
        opened_[session.token_hash] = ++count_;
    }
    std::optional<SessionRecord> find_live_session(std::string_view token_hash,
                                                   std::int64_t now_ms) override {
        std::lock_guard lock(mutex_);
        auto found = sessions_.find(token_hash);
        // A session whose expiry equals now_ms is already over.
        if (found == sessions_.end() || found->second.expires_at <= now_ms) return std::nullopt;
        return found->second;
    }
    // Does nothing, as do the clean-up and confirmation calls: no test here looks at what they
    // would change.
    void touch_session(std::string_view, std::int64_t) override {}
    void delete_expired_sessions(std::int64_t) override {}
    std::vector<SessionRecord> live_sessions_of(std::int64_t user_id, std::int64_t now_ms) override {
        std::lock_guard lock(mutex_);
        std::vector<SessionRecord> live;
        for (const auto& [hash, session] : sessions_) {
            if (session.user_id == user_id && session.expires_at > now_ms) live.push_back(session);
        }
        return live;
    }
    bool delete_session(std::int64_t user_id, std::string_view token_hash) override {
        std::lock_guard lock(mutex_);
        auto found = sessions_.find(token_hash);
        // Someone else's session gets the same answer as one that does not exist.
        if (found == sessions_.end() || found->second.user_id != user_id) return false;
        sessions_.erase(found);
        return true;
    }
    std::vector<std::string> delete_other_sessions(std::int64_t user_id, std::string_view kept) override {
        std::lock_guard lock(mutex_);
        std::vector<std::string> ended;
        std::erase_if(sessions_, [&](const auto& entry) {
            if (entry.second.user_id != user_id || entry.first == kept) return false;
            // The hash is copied out before the entry that owns it is erased.
            ended.push_back(entry.first);
            return true;
        });
        return ended;
    }
    void confirm_session(std::string_view, std::int64_t) override {}
    std::vector<std::string> end_oldest_sessions(std::int64_t user_id, std::string_view kept,
                                                 std::size_t keep) override {
        std::lock_guard lock(mutex_);
        std::vector<std::pair<std::uint64_t, std::string>> others;  // newest first
        for (const auto& [hash, session] : sessions_) {
            // The session named by kept never enters the list, so it survives whatever its place
            // in the order.
            if (session.user_id == user_id && hash != kept) others.emplace_back(opened_[hash], hash);
        }
        // Sorting through reverse iterators puts the highest count, the newest session, first.
        std::sort(others.rbegin(), others.rend());
        std::vector<std::string> ended;
        // One place is already taken by kept, so keep - 1 others stay. With keep 3 and four
        // sessions, others holds three and only index 2, the oldest, ends. keep must be at least
        // 1, because the subtraction is unsigned.
        for (std::size_t i = keep - 1; i < others.size(); ++i) {
            sessions_.erase(others[i].second);
            ended.push_back(others[i].second);
        }
        return ended;
    }

    // Removes the sessions without telling anyone, so a test that wants the sockets closed has to
    // call the guard as well.
    void end_sessions_of(std::int64_t user_id) {
        std::lock_guard lock(mutex_);
        std::erase_if(sessions_, [user_id](const auto& entry) { return entry.second.user_id == user_id; });
    }

  private:
    std::mutex mutex_;
    // std::less<> lets find take a string_view without building a string first.
    std::map<std::string, SessionRecord, std::less<>> sessions_;
    std::map<std::string, std::uint64_t, std::less<>> opened_;  // the order sessions were opened in
    std::uint64_t count_ = 0;
};

class SessionGuardTest : public ::testing::Test {
  protected:
    // A socket with `token` goes through admission and whatever the guard does after; true when it stays.
    bool stays_connected(const std::string& token) {
        auto engine =
            std::make_shared<realtime::EngineSession>(asio::make_strand(io_), realtime::random_id(),
                                                      realtime::EngineOptions{}, [](const std::string&) {});
        auto socket = std::make_shared<Socket>(nsp_, engine, Json{{"token", token}});
        // Keeps engine and socket alive after this call returns. Tests also pick sockets by index,
        // in the order they were connected.
        engines_.push_back(engine);
        sockets_.push_back(socket);
        asio::co_spawn(
            io_,
            [this, socket]() -> asio::awaitable<void> {
                // admit yields an error for a refused socket and nothing for an admitted one, so
                // only an admitted socket is added.
                if (!co_await nsp_.admit(*socket)) nsp_.add(socket);
            },
            asio::detached);
        // An io_context that ran out of work is stopped and would return at once; restart lets a
        // later call run again. run_for comes back early when nothing is left to do.
        io_.restart();
        io_.run_for(std::chrono::seconds(1));
        return nsp_.connected(*socket);
    }

    // Declared first so that it outlives the sockets, strands and executors made from it.
    asio::io_context io_;
    realtime::SocketServer server_;
    realtime::Namespace& nsp_ = server_.of("/");
    // Three sessions a person; sockets of one ended to make room close, as the service wires it.
    static constexpr std::size_t kSessionCap = 3;

    // The body runs once every member is built, so guard_ exists even though it is declared
    // further down. The hook passes on a token's hash, which is how the guard knows a session.
    SessionGuardTest() {
        sessions_.on_crowded_out(
            [this](std::string_view token_hash) { guard_.end_sockets_of_session(token_hash); });
    }

    MemorySessions store_;
    SessionService sessions_{store_, std::chrono::hours(1), kSessionCap};
    BlockingPool pool_{1};
    // Built from the namespace, service, pool and loop above, so it must stay below them.
    SessionGuard guard_{{&nsp_}, sessions_, pool_, io_.get_executor(), 4};
    std::vector<std::shared_ptr<realtime::EngineSession>> engines_;
    std::vector<std::shared_ptr<Socket>> sockets_;
};

TEST_F(SessionGuardTest, SessionsEndedWhileASocketIsAdmittedCloseItOnArrival) {
    const auto kept = sessions_.issue(1, "test").token;
    const auto reset = sessions_.issue(kReset, "test").token;
    // A later admission check runs after the guard has found the session and before the socket arrives: a
    // password reset lands there, when ending the person's sockets cannot reach this one yet.
    nsp_.use([this](Socket& socket) -> asio::awaitable<std::optional<Json>> {
        // Relies on the guard's own check having run first, as that is what gives the socket its
        // user. Other people's sockets pass through untouched.
        if (socket.user_id() == kReset) {
            // Sessions go before sockets, so a check made when the socket arrives finds no session
            // left.
            store_.end_sessions_of(kReset);
            guard_.end_sockets_of(kReset);
        }
        co_return std::nullopt;
    });

    EXPECT_TRUE(stays_connected(kept));
    // This socket had a live session when the guard looked it up and loses it before arriving. The
    // next attempt already fails at the lookup.
    EXPECT_FALSE(stays_connected(reset));
    EXPECT_FALSE(stays_connected(reset)) << "and its token opens no socket any more";
}

TEST_F(SessionGuardTest, EndingOneSessionClosesItsSocketsAndNoneOfTheOthers) {
    const auto laptop = sessions_.issue(1, "laptop").token;
    // Both sessions belong to person 1, so closing sockets by person instead of by session would
    // show up here.
    const auto phone = sessions_.issue(1, "phone").token;
    ASSERT_TRUE(stays_connected(laptop));
    ASSERT_TRUE(stays_connected(laptop));
    ASSERT_TRUE(stays_connected(phone));
    const auto laptop_sockets = std::vector{sockets_[0], sockets_[1]};
    const auto phone_socket = sockets_[2];

    // Sessions are stored and matched by the token's hash, so the raw token is hashed before each
    // call. The session is ended before its sockets are closed.
    ASSERT_TRUE(sessions_.end(1, hash_session_token(laptop)));
    guard_.end_sockets_of_session(hash_session_token(laptop));
    // The closing is finished on the loop, so it has to run before the sockets are checked.
    io_.restart();
    io_.run_for(std::chrono::milliseconds(200));
    for (const auto& socket : laptop_sockets) EXPECT_FALSE(nsp_.connected(*socket));
    EXPECT_TRUE(nsp_.connected(*phone_socket)) << "the person's other session keeps its socket";
    EXPECT_FALSE(stays_connected(laptop));
}

TEST_F(SessionGuardTest, ASessionPastTheCapEndsTheOldestAndClosesItsSockets) {
    const auto oldest = sessions_.issue(1, "oldest").token;
    const auto middle = sessions_.issue(1, "middle").token;
    const auto other_person = sessions_.issue(kReset, "other").token;
    ASSERT_TRUE(stays_connected(oldest));
    ASSERT_TRUE(stays_connected(middle));
    ASSERT_TRUE(stays_connected(other_person));
    const auto oldest_socket = sockets_[0];

    // Person 1 now has oldest, middle and third, exactly the cap of three; the session of kReset
    // does not count towards it.
    sessions_.issue(1, "third");
    EXPECT_TRUE(nsp_.connected(*oldest_socket)) << "three fit";
    // A fourth leaves two places besides its own, which third and middle take. The oldest ends,
    // and the hook set in the fixture closes its socket without the test calling the guard.
    sessions_.issue(1, "fourth");
    io_.restart();
    io_.run_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(nsp_.connected(*oldest_socket));
    EXPECT_FALSE(sessions_.find(oldest));
    EXPECT_TRUE(nsp_.connected(*sockets_[1])) << "the newer sessions keep theirs";
    EXPECT_TRUE(nsp_.connected(*sockets_[2])) << "and another person's are not counted";
    // What remains is middle, third and fourth.
    EXPECT_EQ(sessions_.list(1).size(), kSessionCap);
}

}  // namespace
}  // namespace korvel::accounts
