#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <any>
#include <boost/asio/awaitable.hpp>
#include <optional>
#include <string>
#include <vector>

#include "http/cors.h"
#include "http/message.h"
#include "http/page_policy.h"
#include "http/router.h"
#include "http/server.h"
#include "http/static_files.h"
#include "modules/accounts/account_store.h"
#include "modules/accounts/sessions.h"
#include "util/blocking_pool.h"

namespace korvel::app {

// The path of every request: preflight, the web UI's files, then the API routes behind the session check.
// Everything that needs only the request's head — the route, the session, the permission, the path's typed
// ids, an upload address, the route's guard — is decided before the body is read. Failures become JSON error
// answers; nothing escapes as an exception.
class RequestPipeline {
  public:
    RequestPipeline(const http::Router& router, const http::CorsPolicy& cors,
                    std::optional<http::StaticFiles> static_files, accounts::SessionService& sessions,
                    accounts::AccountStore& accounts, BlockingPool& pool, std::size_t default_body_limit);

    boost::asio::awaitable<http::Admission> admit(const http::Request& head);
    // Requests under `prefix` go to `handler`, with no session check (it has its own).
    void mount(std::string prefix, http::RequestHandler handler);

  private:
    boost::asio::awaitable<http::Admission> decide(const http::Request& head);
    http::Admission read_for_route(const http::Route& route, http::RouteMatch match,
                                   std::optional<http::SessionUser> user, std::any found);
    boost::asio::awaitable<bool> grants(const http::Route& route, const http::RouteMatch& match);
    boost::asio::awaitable<std::optional<http::Response>> serve_static(const http::Request& request);
    boost::asio::awaitable<std::optional<http::SessionUser>> authenticate(const http::Request& request);
    boost::asio::awaitable<bool> holds(const http::SessionUser& user, const std::string& permission);

    const http::Router& router_;
    const http::CorsPolicy& cors_;
    std::optional<http::StaticFiles> static_files_;
    http::PagePolicies page_policies_;
    accounts::SessionService& sessions_;
    accounts::AccountStore& accounts_;
    BlockingPool& pool_;
    const std::size_t default_body_limit_;
    std::vector<std::pair<std::string, http::RequestHandler>> mounts_;
};

}  // namespace korvel::app
