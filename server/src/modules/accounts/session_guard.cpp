#include "modules/accounts/session_guard.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <chrono>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "http/error_texts.h"
#include "modules/channel/korvel_events.h"
#include "util/clock.h"

namespace korvel::accounts {
namespace {

namespace asio = boost::asio;
using channel::user_room;
using realtime::Json;
using realtime::Socket;

constexpr std::string_view kTooManySockets = "Muitas conexões abertas para esta conta.";
// How often sockets of ended sessions are looked for; a socket outlives its session by at most this much.
constexpr std::chrono::seconds kSweepInterval{1};

}  // namespace

// Each person's open sockets and when each socket's session ends.
class SessionGuard::Ledger : public std::enable_shared_from_this<Ledger> {
  public:
    using Due = std::pair<std::int64_t, std::string>;  // when, socket id

    // What an admitted socket holds: while it lives, the socket counts and is due to end with its session.
    class Seat {
      public:
        Seat(std::shared_ptr<Ledger> ledger, std::int64_t user_id, Due due)
            : ledger_(std::move(ledger)), user_id_(user_id), due_(std::move(due)) {}
        Seat(const Seat&) = delete;
        Seat& operator=(const Seat&) = delete;
        ~Seat() { ledger_->release(user_id_, due_); }

      private:
        std::shared_ptr<Ledger> ledger_;
        std::int64_t user_id_;
        Due due_;
    };

    // A seat for one more socket of `user_id`, or null when the person has `limit` open already.
    std::shared_ptr<Seat> take(Socket& socket, std::int64_t user_id, std::int64_t expires_at_ms,
                               std::size_t limit) {
        Due due{expires_at_ms, socket.id()};
        {
            std::lock_guard lock(mutex_);
            auto& open = open_[user_id];
            if (open >= limit) return nullptr;
            ++open;
            due_[due] = socket.weak_from_this();
        }
        return std::make_shared<Seat>(shared_from_this(), user_id, std::move(due));
    }

    // The sockets whose sessions ended by `now_ms`.
    std::vector<std::shared_ptr<Socket>> ended(std::int64_t now_ms) {
        std::vector<std::shared_ptr<Socket>> sockets;
        std::lock_guard lock(mutex_);
        for (auto it = due_.begin(); it != due_.end() && it->first.first <= now_ms; ++it) {
            if (auto socket = it->second.lock()) sockets.push_back(std::move(socket));
        }
        return sockets;
    }

  private:
    void release(std::int64_t user_id, const Due& due) {
        std::lock_guard lock(mutex_);
        due_.erase(due);
        auto it = open_.find(user_id);
        if (it != open_.end() && --it->second == 0) open_.erase(it);
    }

    std::mutex mutex_;
    std::unordered_map<std::int64_t, std::size_t> open_;
    std::map<Due, std::weak_ptr<Socket>> due_;
};

SessionGuard::SessionGuard(std::vector<realtime::Namespace*> namespaces, SessionService& sessions,
                           BlockingPool& pool, asio::any_io_executor executor,
                           std::size_t max_sockets_per_person)
    : namespaces_(std::move(namespaces)),
      sessions_(sessions),
      pool_(pool),
      max_sockets_per_person_(max_sockets_per_person),
      ledger_(std::make_shared<Ledger>()),
      executor_(executor),
      sweep_timer_(std::move(executor)) {
    for (auto* nsp : namespaces_) {
        nsp->use([this](Socket& socket) { return admit(socket); });
        nsp->on_connection([this](Socket& socket) {
            const auto& token = socket.auth().value("token", std::string());
            asio::co_spawn(executor_, confirm(socket.shared_from_this(), token), asio::detached);
        });
    }
    sweep();
}

asio::awaitable<std::optional<Json>> SessionGuard::admit(Socket& socket) {
    const Json expired = {{"message", http::texts::kSessionExpired}};
    const auto& auth = socket.auth();
    auto token = auth.find("token");
    if (token == auth.end() || !token->is_string() || token->get_ref<const std::string&>().empty()) {
        co_return expired;
    }
    auto find = [this, &token] { return sessions_.find(token->get_ref<const std::string&>()); };
    auto session = co_await pool_.run(find);
    if (!session) co_return expired;
    auto seat = ledger_->take(socket, session->user_id, session->expires_at_ms, max_sockets_per_person_);
    if (!seat) co_return Json{{"message", kTooManySockets}};
    socket.hold(std::move(seat));
    socket.set_user_id(session->user_id);
    socket.join(user_room(session->user_id));
    socket.join(SessionService::room(session->token_hash));
    co_return std::nullopt;
}

// Ending a person's sessions cannot reach a socket between its session check and its arrival: looked up again
// once it has arrived, a session ended meanwhile closes it.
asio::awaitable<void> SessionGuard::confirm(std::shared_ptr<Socket> socket, std::string token) {
    auto find = [this, &token] { return sessions_.find(token); };
    if (!co_await pool_.run(find)) socket->disconnect();
}

void SessionGuard::end_sockets_of(std::int64_t user_id) {
    for (auto* nsp : namespaces_) nsp->disconnect_sockets(user_room(user_id));
}

void SessionGuard::end_sockets_of_session(std::string_view token_hash) {
    for (auto* nsp : namespaces_) nsp->disconnect_sockets(SessionService::room(token_hash));
}

void SessionGuard::sweep() {
    for (const auto& socket : ledger_->ended(now_ms())) socket->disconnect();
    sweep_timer_.expires_after(kSweepInterval);
    sweep_timer_.async_wait([this](const boost::system::error_code& error) {
        if (!error) sweep();
    });
}

}  // namespace korvel::accounts
