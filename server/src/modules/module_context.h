#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/any_io_executor.hpp>
#include <cstdint>
#include <memory>
#include <vector>

#include "config/settings.h"
#include "http/router.h"
#include "modules/membership_endings.h"
#include "realtime/socket_server.h"
#include "storage/blob_collector.h"
#include "storage/blob_store.h"
#include "storage/database.h"
#include "util/blocking_pool.h"

namespace korvel {
namespace activity {
class ActivityFeed;
}  // namespace activity
namespace accounts {
class Storage;
class SessionService;
class AccountNotices;
}  // namespace accounts
namespace channel {
class KorvelEvents;
}  // namespace channel
namespace conversations {
class ConversationStore;
}  // namespace conversations

// What a domain module gets when it is installed: the service's infrastructure to register its routes,
// realtime handlers and stores with, and what the modules installed before it offer. Modules are installed in
// the order of their dependencies; each keeps its state in `keep`, which lives as long as the server.
struct ModuleContext {
    const config::Settings& settings;
    http::Router& router;
    realtime::SocketServer& sockets;
    storage::Database& database;  // schema already up to date
    storage::BlobStore& blobs;
    BlockingPool& pool;
    boost::asio::any_io_executor executor;
    std::uint16_t port;  // the port the service is bound to

    // Offered by the modules installed so far.
    accounts::Storage* accounts = nullptr;
    accounts::SessionService* sessions = nullptr;
    accounts::AccountNotices* notices = nullptr;
    channel::KorvelEvents* events = nullptr;
    conversations::ConversationStore* conversations = nullptr;
    activity::ActivityFeed* activity = nullptr;
    MembershipEndings membership_endings{};
    // Modules whose records name blobs add what they refer to; the app sweeps the rest away.
    storage::BlobCollector blob_collector{blobs};

    std::vector<std::shared_ptr<void>> keep{};

    // The signed-in realtime channel.
    realtime::Namespace& channel() { return sockets.of("/"); }
    // The call windows' meeting signaling, signed in as well.
    realtime::Namespace& meet_channel() { return sockets.of("/meet"); }
};

}  // namespace korvel
