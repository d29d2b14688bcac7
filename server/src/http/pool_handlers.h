#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/awaitable.hpp>
#include <variant>

#include "http/error_texts.h"
#include "http/json_body.h"
#include "http/router.h"
#include "util/bounded_pool.h"

namespace korvel::http {

// The one shape of a route handler whose work is storage (most of them): the route's access, typed ids and
// guard were settled before, so the function only does the work.

// The route's body read as a `Body` (`Body::read(BodyReader&, const json&)`), or the 400 saying why not.
template <class Body>
std::variant<Body, Response> read_body(const RequestContext& context) {
    BodyReader reader(context.body);
    Body body = Body::read(reader, context.body);
    if (const auto& problem = reader.problem()) return error_response(400, *problem);
    return body;
}

// A handler whose whole work is storage: `fn(context)` runs on the blocking pool and answers the response.
template <class Fn>
Handler on_pool(Fn fn) {
    return [fn = std::move(fn)](RequestContext& context) -> boost::asio::awaitable<Response> {
        auto work = [&fn, &context] { return fn(context); };
        co_return co_await context.blocking(work);
    };
}

// The same for a route with a body: `Body::read(BodyReader&, const json&)` builds it (400 when it does not
// read), then `fn(context, body)` runs on the pool.
template <class Body, class Fn>
Handler on_pool_with(Fn fn) {
    return [fn = std::move(fn)](RequestContext& context) -> boost::asio::awaitable<Response> {
        auto read = read_body<Body>(context);
        if (auto* refusal = std::get_if<Response>(&read)) co_return std::move(*refusal);
        auto& body = std::get<Body>(read);
        auto work = [&fn, &context, &body] { return fn(context, body); };
        co_return co_await context.blocking(work);
    };
}

// Expensive work a client can ask for (a password check) runs on a bounded pool of its own. `admit(context,
// body)` runs first, at once, and may answer a refusal (cheap limits: a refused caller takes no place in the
// pool; what it decided it may leave in `context.found`); then `fn(context, body)` runs on `pool`, and a full
// pool answers 503.
template <class Body, class Admit, class Fn>
Handler on_bounded_pool_with(BoundedPool& pool, Admit admit, Fn fn) {
    return [&pool, admit = std::move(admit),
            fn = std::move(fn)](RequestContext& context) -> boost::asio::awaitable<Response> {
        auto read = read_body<Body>(context);
        if (auto* refusal = std::get_if<Response>(&read)) co_return std::move(*refusal);
        auto& body = std::get<Body>(read);
        if (auto refusal = admit(context, std::as_const(body))) co_return std::move(*refusal);
        auto work = [&fn, &context, &body] { return fn(context, std::as_const(body)); };
        auto done = co_await pool.try_run(work);
        if (!done) co_return error_response(503, texts::kServerBusy);
        co_return std::move(*done);
    };
}

}  // namespace korvel::http
