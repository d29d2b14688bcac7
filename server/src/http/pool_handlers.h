#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/awaitable.hpp>

#include "http/json_body.h"
#include "http/router.h"

namespace korvel::http {

// The one shape of a route handler whose work is storage (most of them): the route's access, typed ids and
// guard were settled before, so the function only does the work.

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
        BodyReader reader(context.body);
        Body body = Body::read(reader, context.body);
        if (const auto& problem = reader.problem()) co_return error_response(400, *problem);
        auto work = [&fn, &context, &body] { return fn(context, body); };
        co_return co_await context.blocking(work);
    };
}

}  // namespace korvel::http
