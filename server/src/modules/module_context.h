#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/any_io_executor.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/settings.h"
#include "http/router.h"
#include "modules/membership_endings.h"
#include "modules/service_registry.h"
#include "realtime/socket_server.h"
#include "storage/blob_collector.h"
#include "storage/blob_store.h"
#include "storage/database.h"
#include "util/blocking_pool.h"
#include "util/person_rate.h"

namespace korvel {

// What a domain module gets when it is installed: the service's infrastructure to register its routes,
// realtime handlers and stores with, and the services of the modules installed before it. Modules are
// installed in the order of the module list; each keeps its state in `keep`, which lives as long as the
// server.
struct ModuleContext {
    const config::Settings& settings;
    http::Router& router;
    realtime::SocketServer& sockets;
    storage::Database& database;  // schema already up to date
    storage::BlobStore& blobs;
    BlockingPool& pool;
    boost::asio::any_io_executor executor;
    std::uint16_t port;  // the port the service is bound to

    // What the modules installed so far offer: `services.provide(...)`, `services.need<T>()`.
    ServiceRegistry services{};
    MembershipEndings membership_endings{};
    // Modules whose records name blobs add what they refer to; the app sweeps the rest away.
    storage::BlobCollector blob_collector{blobs};

    // How often one person may make a write that is told to many (a message, a task): shared by the routes of
    // every module that declares it (`Access::signed_in().rated(*context.broadcast_writes)`).
    std::shared_ptr<PersonRate> broadcast_writes =
        std::make_shared<PersonRate>(static_cast<double>(settings.max_broadcast_writes_per_second),
                                     2.0 * static_cast<double>(settings.max_broadcast_writes_per_second));

    std::vector<std::shared_ptr<void>> keep{};

    // `--seed demo`: each module adds the part of the demo organisation it owns, through its own stores.
    // They run in install order once every module is installed.
    struct DemoSeed {
        std::string module;
        std::function<void()> seed;
    };
    std::vector<DemoSeed> demo_seeds{};
    void add_demo_seed(std::function<void()> seed) {
        demo_seeds.push_back({services.installing(), std::move(seed)});
    }

    // The signed-in realtime channel.
    realtime::Namespace& channel() { return sockets.of("/"); }
    // The call windows' meeting signaling, signed in as well.
    realtime::Namespace& meet_channel() { return sockets.of("/meet"); }
};

}  // namespace korvel
