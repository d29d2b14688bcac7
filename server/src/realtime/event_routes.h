#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "realtime/socket_server.h"
#include "util/blocking_pool.h"
#include "util/spawn.h"

namespace korvel::realtime {

// An event a client sends, declared like a route: its payload type, read before anything else, the named
// check of the sender's right to what the payload names, and the handler that only does the work. A payload
// that does not read and a sender without the right are answered the refusal (as `{"error": text}` when the
// client asked for an answer) and go no further; the connection stays open either way.

// What runs the events of a namespace: the blocking pool for guards and work, the executor waiting on it.
struct EventRuntime {
    BlockingPool& pool;
    boost::asio::any_io_executor executor;
};

// The sender's right to act on what the payload names.
template <class Payload>
struct EventGuard {
    std::string name;
    // A right the socket shows by itself (it sits in the room the right gives): the event goes on at once,
    // with no lookup. May be empty.
    std::function<bool(const Socket&, const Payload&)> seated;
    // Run on the blocking pool otherwise, for the sender `user_id`: the refusal's text, or nothing.
    std::function<std::optional<std::string>(std::int64_t user_id, const Payload&)> check;
};

template <class Payload>
struct EventRoute {
    std::string event;
    // The refusal of a payload that does not read (`Payload::parse(const Json& args)` answers nothing).
    std::string invalid;
    std::optional<EventGuard<Payload>> guard;
    // The work, once the payload read and the guard let it through: where the guard looked something up, on
    // the blocking pool (what it sends inside a transaction goes out when that commits), else at once. It
    // answers the acknowledgement's argument, or null for none.
    std::function<Json(Socket&, const Payload&)> handler;
};

namespace detail {

inline void answer(const Ack& ack, Json argument) {
    if (ack && !argument.is_null()) ack(Json::array({std::move(argument)}));
}

template <class Payload>
boost::asio::awaitable<void> run_checked(BlockingPool& pool, std::shared_ptr<const EventRoute<Payload>> route,
                                         std::shared_ptr<Socket> socket, Payload payload, Ack ack) {
    const auto user_id = socket->user_id().value_or(0);
    auto work = [&route, &socket, &payload, user_id]() -> std::pair<std::optional<std::string>, Json> {
        if (auto refusal = route->guard->check(user_id, payload)) return {std::move(refusal), nullptr};
        return {std::nullopt, route->handler(*socket, payload)};
    };
    auto [refusal, argument] = co_await pool.run(work);
    if (refusal) argument = Json{{"error", *refusal}};
    answer(ack, std::move(argument));
}

}  // namespace detail

// Registers `route` on `nsp`.
template <class Payload>
void add_event(Namespace& nsp, EventRuntime runtime, EventRoute<Payload> declared) {
    auto route = std::make_shared<const EventRoute<Payload>>(std::move(declared));
    nsp.on(route->event, [runtime, route](Socket& socket, Json args, Ack ack) {
        auto payload = Payload::parse(args);
        if (!payload) {
            detail::answer(ack, Json{{"error", route->invalid}});
            return;
        }
        const auto& guard = route->guard;
        if (!guard || (guard->seated && guard->seated(socket, *payload))) {
            detail::answer(ack, route->handler(socket, *payload));
            return;
        }
        spawn_logged(runtime.executor, detail::run_checked(runtime.pool, route, socket.shared_from_this(),
                                                           std::move(*payload), std::move(ack)));
    });
}

}  // namespace korvel::realtime
