#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modules/accounts/sessions.h"
#include "realtime/socket_server.h"
#include "util/blocking_pool.h"

namespace korvel::accounts {

// Admits to its namespaces only sockets whose connect payload carries the token of a live session
// (`auth.token`). Each admitted socket joins its user's personal room and counts against its person's limit
// of open sockets (one limit across the namespaces); when its session ends, the server disconnects it, and so
// does ending all of a person's sessions, even while one of their sockets is still being admitted. Keep alive
// while the server runs.
class SessionGuard {
  public:
    SessionGuard(std::vector<realtime::Namespace*> namespaces, SessionService& sessions, BlockingPool& pool,
                 boost::asio::any_io_executor executor, std::size_t max_sockets_per_person);
    SessionGuard(const SessionGuard&) = delete;
    SessionGuard& operator=(const SessionGuard&) = delete;

    // Disconnects at once every socket of a person whose sessions were all ended (a password reset), in
    // every namespace guarded and on every node.
    void end_sockets_of(std::int64_t user_id);
    // The same for the sockets of one ended session.
    void end_sockets_of_session(std::string_view token_hash);

  private:
    class Ledger;
    boost::asio::awaitable<std::optional<realtime::Json>> admit(realtime::Socket& socket);
    boost::asio::awaitable<void> confirm(std::shared_ptr<realtime::Socket> socket, std::string token);
    void sweep();

    const std::vector<realtime::Namespace*> namespaces_;
    SessionService& sessions_;
    BlockingPool& pool_;
    const std::size_t max_sockets_per_person_;
    // Shared with the sockets, which may outlive this guard at shutdown.
    std::shared_ptr<Ledger> ledger_;
    boost::asio::any_io_executor executor_;
    boost::asio::steady_timer sweep_timer_;
};

}  // namespace korvel::accounts
