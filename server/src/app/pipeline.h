#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/awaitable.hpp>
#include <optional>
#include <string>
#include <vector>

#include "http/cors.h"
#include "http/message.h"
#include "http/router.h"
#include "http/server.h"
#include "http/static_files.h"
#include "modules/accounts/account_store.h"
#include "modules/accounts/sessions.h"
#include "util/blocking_pool.h"

namespace korvel::app {

// The path of every request: preflight, the web UI's files, then the API routes behind the session check.
// Failures become JSON error answers; nothing escapes as an exception.
class RequestPipeline {
  public:
    RequestPipeline(const http::Router& router, const http::CorsPolicy& cors,
                    std::optional<http::StaticFiles> static_files, accounts::SessionService& sessions,
                    accounts::AccountStore& accounts, BlockingPool& pool, std::size_t default_body_limit);

    boost::asio::awaitable<http::Response> handle(const http::Request& request);
    // Requests under `prefix` go to `handler`, with no session check (it has its own).
    void mount(std::string prefix, http::RequestHandler handler);
    // How the body of a request to this target is read: its route's limit and kind, or the defaults.
    http::BodyPlan body_plan(std::string_view method, std::string_view target) const;

  private:
    boost::asio::awaitable<http::Response> dispatch(const http::Request& request);
    boost::asio::awaitable<std::optional<http::Response>> serve_static(const http::Request& request);
    boost::asio::awaitable<std::optional<http::SessionUser>> authenticate(const http::Request& request);
    boost::asio::awaitable<bool> holds(const http::SessionUser& user, const std::string& permission);

    const http::Router& router_;
    const http::CorsPolicy& cors_;
    std::optional<http::StaticFiles> static_files_;
    accounts::SessionService& sessions_;
    accounts::AccountStore& accounts_;
    BlockingPool& pool_;
    const std::size_t default_body_limit_;
    std::vector<std::pair<std::string, http::RequestHandler>> mounts_;
};

}  // namespace korvel::app
