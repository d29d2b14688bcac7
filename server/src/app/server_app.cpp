#include "app/server_app.h"

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/signal_set.hpp>
#include <cstdio>
#include <iostream>
#include <thread>
#include <vector>

#include "accounts/login.h"
#include "accounts/sessions.h"
#include "api/routes.h"
#include "app/pipeline.h"
#include "app/update_publication.h"
#include "conversations/sqlite_conversation_store.h"
#include "http/cors.h"
#include "http/error_texts.h"
#include "http/server.h"
#include "meet/meet_room_routes.h"
#include "meet/meet_signaling.h"
#include "presence/sqlite_presence_store.h"
#include "realtime/broker/redis_broker.h"
#include "realtime/conformance.h"
#include "realtime/endpoints.h"
#include "realtime/korvel_channel.h"
#include "realtime/session_auth.h"
#include "seed/demo_conversations.h"
#include "seed/demo_seed.h"
#include "storage/sqlite_storage.h"

namespace korvel::app {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;

constexpr int kStartFailed = 1;
constexpr int kBadSettings = 2;
// Hashing and storage; argon2id is memory-hard, so a handful of concurrent sign-ins is what one machine
// affords.
constexpr std::size_t kBlockingThreads = 4;

void use_stderr_logger() {
    auto logger = spdlog::stderr_color_mt("korvel");
    spdlog::set_default_logger(logger);
    spdlog::set_pattern("%Y-%m-%dT%H:%M:%S.%e %^%l%$ %v");
}

asio::ip::tcp::endpoint endpoint_of(const config::ListenAddress& listen) {
    const auto address =
        listen.host == "localhost" ? asio::ip::address_v4::loopback() : asio::ip::make_address(listen.host);
    return {address, listen.port};
}

std::string url_host(const std::string& host) {
    return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

bool prepare_database_folder(const std::filesystem::path& database) {
    std::error_code error;
    const auto folder = database.parent_path();
    if (folder.empty()) return true;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::cerr << "korvel-server: cannot create the database folder " << folder << ": " << error.message()
                  << '\n';
        return false;
    }
    return true;
}

// Serves until SIGINT or SIGTERM: prints the address line the tests and scripts wait for, then runs the I/O
// threads.
void serve_until_stopped(asio::io_context& io, const config::Settings& settings, http::RequestHandler handler,
                         const http::CorsPolicy& cors, const realtime::Endpoints& endpoints) {
    http::HttpServer server(io, endpoint_of(settings.listen), std::move(handler),
                            [&cors](const http::Request& request, http::Response& response) {
                                cors.decorate(request, response);
                            });
    server.set_upgrade_handler([&endpoints](beast::tcp_stream stream, realtime::UpgradeRequest request) {
        return endpoints.upgrade(std::move(stream), std::move(request));
    });
    server.start();

    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code&, int signal) {
        spdlog::info("signal {}: stopping", signal);
        server.stop();
        io.stop();
    });

    std::printf("korvel-server listening on http://%s:%u\n", url_host(settings.listen.host).c_str(),
                static_cast<unsigned>(server.local_endpoint().port()));
    std::fflush(stdout);

    std::vector<std::thread> threads;
    for (unsigned i = 1; i < settings.io_threads; ++i) threads.emplace_back([&io] { io.run(); });
    io.run();
    for (auto& thread : threads) thread.join();
}

asio::awaitable<http::Response> realtime_or_not_found(const realtime::Endpoints& endpoints,
                                                      const http::Request& request) {
    if (auto answer = co_await endpoints.handle(request)) co_return std::move(*answer);
    co_return http::error_response(404, http::texts::kNotFound);
}

// Several nodes share their realtime events through Redis; a lone node keeps them in the process.
std::unique_ptr<realtime::Broker> realtime_broker(const config::Settings& settings) {
    if (!settings.redis) return nullptr;
    spdlog::info("realtime events shared through redis at {}:{}", settings.redis->host, settings.redis->port);
    return std::make_unique<realtime::RedisBroker>(
        realtime::RedisAddress{settings.redis->host, settings.redis->port});
}

int run_conformance(const config::Settings& settings) {
    asio::io_context io(static_cast<int>(settings.io_threads));
    realtime::conformance::EchoApplication echo;
    realtime::SocketServer sockets(realtime::conformance::socket_options());
    realtime::conformance::install_namespaces(sockets);
    realtime::EngineServer engine_echo(io, "/engine.io/", realtime::conformance::engine_options(), echo);
    realtime::EngineServer socket_echo(io, "/socket.io/", realtime::conformance::engine_options(), sockets);
    realtime::Endpoints endpoints;
    endpoints.add(engine_echo);
    endpoints.add(socket_echo);

    const http::CorsPolicy cors(settings.allowed_origins);
    auto handle = [&endpoints, &cors](const http::Request& request) -> asio::awaitable<http::Response> {
        if (request.method == "OPTIONS") co_return cors.preflight(request);
        co_return co_await realtime_or_not_found(endpoints, request);
    };
    spdlog::info("protocol conformance mode: no storage, no sign-in");
    serve_until_stopped(io, settings, handle, cors, endpoints);
    return 0;
}

}  // namespace

int run_server(const config::Settings& settings) {
    use_stderr_logger();
    if (settings.protocol_conformance) {
        try {
            return run_conformance(settings);
        } catch (const std::exception& failure) {
            spdlog::critical("cannot start: {}", failure.what());
            return kStartFailed;
        }
    }
    if (!prepare_database_folder(settings.database)) return kBadSettings;

    try {
        storage::SqliteStorage storage(settings.database);
        if (settings.seed_demo) {
            const auto added = seed::seed_demo(storage, settings.demo_password);
            spdlog::info("demo organisation: {} people added", added);
        }
        conversations::SqliteConversationStore conversation_store(settings.database);
        presence::SqlitePresenceStore presence_store(settings.database);
        if (settings.seed_demo) {
            const auto added = seed::seed_demo_conversations(conversation_store, storage);
            spdlog::info("demo organisation: {} conversations added", added);
        }

        BlockingPool pool(kBlockingThreads);
        accounts::SessionService sessions(storage, settings.session_ttl);
        accounts::LoginService login(storage, sessions);

        http::Router router;
        api::add_auth_routes(router, login, pool);
        api::add_me_routes(router, storage, pool);
        meet::MeetRoomStore meet_rooms(settings.database);
        const auto listen_url =
            "http://" + url_host(settings.listen.host) + ":" + std::to_string(settings.listen.port);
        meet::add_meet_room_routes(router, meet_rooms, pool,
                                   {settings.public_url, listen_url, meet::members_of(conversation_store)});

        asio::io_context io(static_cast<int>(settings.io_threads));
        realtime::SocketServer sockets({}, realtime_broker(settings));
        realtime::require_session(sockets.of("/"), sessions, pool);
        realtime::KorvelEvents korvel_events(sockets.of("/"));
        realtime::KorvelChannel korvel_channel(sockets.of("/"), korvel_events,
                                               {conversation_store, presence_store, storage, pool},
                                               io.get_executor());
        meet::MeetSignaling meet_signaling(
            sockets.of("/meet"), meet_rooms, pool,
            {settings.stun_urls, settings.turn_urls, settings.turn_secret, settings.turn_ttl},
            io.get_executor());
        realtime::EngineServer engine(io, "/socket.io/", realtime::EngineOptions{}, sockets);
        realtime::Endpoints endpoints;
        endpoints.add(engine);

        const http::CorsPolicy cors(settings.allowed_origins);
        std::optional<http::StaticFiles> web_root;
        if (settings.web_root) web_root.emplace(*settings.web_root);
        RequestPipeline pipeline(router, cors, std::move(web_root), sessions, pool);
        pipeline.mount("/socket.io", [&endpoints](const http::Request& request) {
            return realtime_or_not_found(endpoints, request);
        });
        if (settings.updates_dir) publish_updates(pipeline, *settings.updates_dir, pool);

        serve_until_stopped(
            io, settings, [&pipeline](const http::Request& request) { return pipeline.handle(request); },
            cors, endpoints);
        pool.join();
        return 0;
    } catch (const std::exception& failure) {
        spdlog::critical("cannot start: {}", failure.what());
        return kStartFailed;
    }
}

}  // namespace korvel::app
