/*
 * Builds the server out of its parts, serves until a signal arrives and turns the outcome into an
 * exit code. run_server() either runs a protocol echo without storage, or opens the database,
 * folders, pool and port, installs the modules into one ModuleContext and puts the request
 * pipeline over them. Both ways end in serve_until_stopped(), which blocks on the I/O threads. The
 * parts are locals that refer to one another, so the order of declaration sets their lifetimes:
 * what is declared later is destroyed first.
 */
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

#include "app/blob_sweeper.h"
#include "app/pipeline.h"
#include "app/update_publication.h"
#include "http/cors.h"
#include "http/error_texts.h"
#include "http/server.h"
#include "modules/accounts/account_store.h"
#include "modules/accounts/install.h"
#include "modules/activity/install.h"
#include "modules/channel/install.h"
#include "modules/conversations/conversation_store.h"
#include "modules/conversations/install.h"
#include "modules/meetings/install.h"
#include "modules/module_context.h"
#include "modules/people/external_contacts.h"
#include "modules/people/install.h"
#include "modules/preferences/install.h"
#include "modules/presence/install.h"
#include "modules/tasks/demo_tasks.h"
#include "modules/tasks/install.h"
#include "realtime/broker/redis_broker.h"
#include "realtime/conformance.h"
#include "realtime/endpoints.h"
#include "seed/demo_conversations.h"
#include "seed/demo_externals.h"
#include "seed/demo_messages.h"
#include "seed/demo_seed.h"
#include "storage/open_database.h"

namespace korvel::app {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;

constexpr int kStartFailed = 1;
constexpr int kBadSettings = 2;
// Storage and file reads.
constexpr std::size_t kBlockingThreads = 4;
// Enough for every blocking thread and the password checks' own threads at once.
constexpr std::size_t kDatabaseConnections = 8;
// Stored files nothing refers to go within a few minutes; one stored just now is left its time to be named.
constexpr std::chrono::seconds kBlobSweepInterval{5 * 60};
// Twice the sweep interval: a file stored just before a sweep is spared by that one and by the
// next.
constexpr std::chrono::seconds kBlobSweepGrace{10 * 60};

// Keeps the log on stderr, so that the address line on stdout can be read by a script without log
// lines mixed in.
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

bool prepare_data_folder(const std::filesystem::path& folder) {
    std::error_code error;
    // A database given as a bare file name such as "korvel.db" has an empty parent path, meaning
    // the working directory; there is nothing to create.
    if (folder.empty()) return true;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::cerr << "korvel-server: cannot create the data folder " << folder << ": " << error.message()
                  << '\n';
        return false;
    }
    return true;
}

// Uploads are written in the data folder, beside the blobs (so that keeping one is a rename on the same file
// system); what an earlier run left there was never finished. Nodes sharing a data folder each have their
// own.
std::filesystem::path prepare_spool_folder(const std::filesystem::path& data, const std::string& node_name) {
    // Node "n1" gets "spool-n1". The folder is emptied at each start, so two running nodes that
    // share a data folder must not share a name, or one would delete the other's open uploads.
    const auto folder = data / (node_name.empty() ? "spool" : "spool-" + node_name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Whatever escapes a handler ends only the operation it came from; the thread logs it and serves on.
void run_io(asio::io_context& io) {
    for (;;) {
        try {
            // A normal return means that the context was stopped or has run out of work, and the
            // thread ends. After an exception run() may simply be called again, with no restart()
            // in between.
            io.run();
            return;
        } catch (const std::exception& failure) {
            spdlog::error("an I/O handler failed: {}", failure.what());
        } catch (...) {
            spdlog::error("an I/O handler failed");
        }
    }
}

// Serves until SIGINT or SIGTERM: prints the address line the tests and scripts wait for, then runs the I/O
// threads.
void serve_until_stopped(asio::io_context& io, const config::Settings& settings, http::HttpServer& server,
                         http::Admitter admit, const http::CorsPolicy& cors,
                         const realtime::Endpoints& endpoints) {
    // Set before start(), so that the first connection accepted can already be upgraded. The
    // handlers keep references to `endpoints` and `cors`, which the callers keep alive for the
    // whole of this call.
    server.set_upgrade_handler([&endpoints](beast::tcp_stream stream, realtime::UpgradeRequest request) {
        return endpoints.upgrade(std::move(stream), std::move(request));
    });
    server.start(std::move(admit), [&cors](const http::Request& request, http::Response& response) {
        cors.decorate(request, response);
    });

    // Registered before the address line is printed: a script that sends a signal as soon as it
    // sees the line still gets an orderly stop.
    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code&, int signal) {
        spdlog::info("signal {}: stopping", signal);
        server.stop();
        // Makes run() return in each of the threads, which ends their loops and lets the joins
        // below finish.
        io.stop();
    });

    // The port is asked of the server, not of the settings, because a configured port of 0 stands
    // for whichever free one was picked.
    std::printf("korvel-server listening on http://%s:%u\n", url_host(settings.listen.host).c_str(),
                static_cast<unsigned>(server.local_endpoint().port()));
    // Stdout is usually block-buffered when it is a pipe; without the flush a waiting script would
    // not see the line while the server runs.
    std::fflush(stdout);

    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread serves too: with io_threads at 4, three threads are
    // started and this one is the fourth.
    for (unsigned i = 1; i < settings.io_threads; ++i) threads.emplace_back([&io] { run_io(io); });
    run_io(io);
    for (auto& thread : threads) thread.join();
}

// The configured web origins and the public address's own.
std::vector<std::string> allowed_origins(const config::Settings& settings) {
    auto origins = settings.allowed_origins;
    if (settings.public_url) {
        const auto& url = *settings.public_url;
        const auto authority = url.find("://") + 3;
        origins.push_back(url.substr(0, url.find('/', authority)));
    }
    return origins;
}

// Endpoints give no answer for a path that none of their engines serves; that becomes a 404 here.
asio::awaitable<http::Response> realtime_or_not_found(const realtime::Endpoints& endpoints,
                                                      const http::Request& request) {
    if (auto answer = co_await endpoints.handle(request)) co_return std::move(*answer);
    co_return http::error_response(404, http::texts::kNotFound);
}

// Several nodes share their realtime events through Redis; a lone node keeps them in the process.
std::unique_ptr<realtime::Broker> realtime_broker(const config::Settings& settings) {
    // A null broker is what run_server() hands the socket server for a node on its own.
    if (!settings.redis) return nullptr;
    spdlog::info("realtime events shared through redis at {}:{}", settings.redis->host, settings.redis->port);
    return std::make_unique<realtime::RedisBroker>(
        realtime::RedisAddress{settings.redis->host, settings.redis->port});
}

// Needs the modules installed first, since it works through modules.accounts and
// modules.conversations. People come before conversations, which are given the account store, and
// messages follow the conversations.
void seed_demo(ModuleContext& modules) {
    const auto people = seed::seed_demo(*modules.accounts, modules.settings.demo_password);
    spdlog::info("demo organisation: {} people added", people);
    const auto conversations =
        seed::seed_demo_conversations(modules.database, *modules.conversations, *modules.accounts);
    spdlog::info("demo organisation: {} conversations added", conversations);
    const auto messages = seed::seed_demo_messages(modules.database, modules.blobs);
    spdlog::info("demo organisation: {} messages added", messages);
    people::ExternalContacts externals(modules.database);
    spdlog::info("demo organisation: {} outside contacts added", seed::seed_demo_externals(externals));
    spdlog::info("demo organisation: {} tasks added", tasks::seed_demo_tasks(modules.database));
}

// Two engines run side by side: "/engine.io/" feeds the echo application directly, while
// "/socket.io/" goes through a socket server with the test namespaces. `server` is declared last
// and so destroyed before the endpoints and engines it calls into.
int run_conformance(const config::Settings& settings) {
    asio::io_context io(static_cast<int>(settings.io_threads));
    realtime::conformance::EchoApplication echo;
    realtime::SocketServer sockets(realtime::conformance::socket_options());
    realtime::conformance::install_namespaces(sockets);
    realtime::EngineServer engine_echo(io, "/engine.io/", realtime::conformance::engine_options(), echo);
    realtime::EngineServer socket_echo(io, "/socket.io/", realtime::conformance::engine_options(), sockets);
    const http::CorsPolicy cors(settings.allowed_origins);
    realtime::Endpoints endpoints(cors);
    endpoints.add(engine_echo);
    endpoints.add(socket_echo);
    http::HttpServer server(io, endpoint_of(settings.listen));

    // Takes the place of RequestPipeline::admit(): preflights are answered, and any other request
    // is read up to the default body limit and offered to the endpoints, with no routes or
    // sessions involved.
    auto admit = [&endpoints, &cors](const http::Request& head) -> asio::awaitable<http::Admission> {
        if (head.method == "OPTIONS") co_return http::Admission::answer_now(cors.preflight(head));
        co_return http::Admission::read(
            {http::ServerLimits{}.body_bytes, false},
            [&endpoints](const http::Request& request) { return realtime_or_not_found(endpoints, request); });
    };
    spdlog::info("protocol conformance mode: no storage, no sign-in");
    serve_until_stopped(io, settings, server, admit, cors, endpoints);
    return 0;
}

}  // namespace

// run_server() calls this overload, so a module takes part in the server by being called here,
// after the modules whose services it needs.
void install_modules(ModuleContext& context) {
    accounts::install(context);
    people::install(context);
    channel::install(context);
    activity::install(context);
    preferences::install(context);
    conversations::install(context);
    presence::install(context);
    meetings::install(context);
    tasks::install(context);
}

int run_server(const config::Settings& settings) {
    use_stderr_logger();
    // Comes before the data folder is prepared, so this mode leaves nothing on disk.
    if (settings.protocol_conformance) {
        try {
            return run_conformance(settings);
        } catch (const std::exception& failure) {
            spdlog::critical("cannot start: {}", failure.what());
            return kStartFailed;
        }
    }
    // Checked outside the try so that a folder that cannot be made counts as a bad setting, exit
    // code 2, and not as a failed start, exit code 1.
    if (!prepare_data_folder(config::data_folder(settings))) return kBadSettings;

    try {
        // Opened first so that it outlives everything that uses it.
        const auto database = storage::open_database(settings.database, kDatabaseConnections);
        const auto spool_folder = prepare_spool_folder(config::data_folder(settings), settings.node_name);
        storage::FolderBlobStore blobs(config::data_folder(settings) / "blobs");
        BlockingPool pool(kBlockingThreads);
        asio::io_context io(static_cast<int>(settings.io_threads));
        // The server has its endpoint before it starts serving; the modules below are given the
        // real port even when the configured one is 0.
        http::HttpServer server(io, endpoint_of(settings.listen));
        http::Router router;
        realtime::SocketServer sockets({.max_binary_bytes = settings.max_binary_bytes},
                                       realtime_broker(settings));
        ModuleContext modules{.settings = settings,
                              .router = router,
                              .sockets = sockets,
                              .database = *database,
                              .blobs = blobs,
                              .pool = pool,
                              .executor = io.get_executor(),
                              .port = server.local_endpoint().port()};
        // Fills in the services that the lines below dereference, such as modules.sessions and
        // modules.accounts, so it has to come before the seeding and the pipeline.
        install_modules(modules);
        if (settings.seed_demo) seed_demo(modules);
        // Starts its thread at once, hence after the seeding. Being declared after `modules`, it
        // is destroyed, and its thread joined, while the collector still exists.
        const BlobSweeper sweeper(modules.blob_collector, kBlobSweepInterval, kBlobSweepGrace);

        realtime::EngineOptions engine_options;
        // Node "n1" gives session ids that start with "n1.". A node name is made of letters and
        // digits, so the first dot ends it.
        if (!settings.node_name.empty()) engine_options.sid_prefix = settings.node_name + ".";
        realtime::EngineServer engine(io, "/socket.io/", engine_options, sockets);
        const http::CorsPolicy cors(allowed_origins(settings));
        realtime::Endpoints endpoints(cors);
        endpoints.add(engine);

        std::optional<http::StaticFiles> web_root;
        // Without a web root the optional stays empty, and the pipeline sends each request on to
        // the routes.
        if (settings.web_root) web_root.emplace(*settings.web_root);
        RequestPipeline pipeline(router, cors, std::move(web_root), *modules.sessions, *modules.accounts,
                                 pool, http::ServerLimits{}.body_bytes);
        server.set_spool_folder(spool_folder);
        // Mounted ahead of the routes, so polling requests skip the pipeline's session check;
        // upgrades take the handler set in serve_until_stopped().
        pipeline.mount("/socket.io", [&endpoints](const http::Request& request) {
            return realtime_or_not_found(endpoints, request);
        });
        if (settings.updates_dir) publish_updates(pipeline, *settings.updates_dir, pool);

        serve_until_stopped(
            io, settings, server, [&pipeline](const http::Request& head) { return pipeline.admit(head); },
            cors, endpoints);
        // The I/O threads have ended by now, so the pool is joined while the database and blobs
        // that its jobs may use are still there.
        pool.join();
        return 0;
    } catch (const std::exception& failure) {
        // run_io() keeps the exceptions of I/O handlers to itself; what arrives here is mostly a
        // failed setup, such as a database that does not open or a port already taken.
        spdlog::critical("cannot start: {}", failure.what());
        return kStartFailed;
    }
}

}  // namespace korvel::app
