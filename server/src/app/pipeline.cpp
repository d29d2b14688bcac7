/*
 * Decides from a request's head whether to answer at once or to read the body for a handler.
 * admit() wraps decide(), which tries preflight, mounted prefixes, static files and then the
 * router, and for a route goes through session, typed ids, permission, capability, rate and guard
 * in that order. A request that passes gets a closure from read_for_route(), which parses the body
 * and calls the route's handler later. Store lookups, file reads and guards run on the blocking
 * pool, so no I/O thread is held up by them. Mounting has to be finished before requests arrive,
 * as the list is read without a lock.
 */
#include "app/pipeline.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <string>

// The policy the desktop host serves the same UI with.
#include "assets/content_policy.h"
#include "http/error_texts.h"
#include "util/text.h"

namespace korvel::app {
namespace {

namespace asio = boost::asio;
using http::Response;

// Both prefixes end in a slash: "/api/x" is left to the routes, while a bare "/api" counts as a
// screen of the UI.
bool is_service_path(std::string_view path) {
    return path.starts_with("/api/") || path.starts_with("/socket.io/");
}

constexpr std::string_view kPage = "/index.html";

// "/assets/app.js" names a file; "/conversas/42" names a screen.
bool names_a_file(std::string_view path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is looked at.
    const auto last = path.substr(path.rfind('/') + 1);
    return last.find('.') != std::string_view::npos;
}

// The UI's pages carry the host's content policy, with the hashes of their inline scripts, and may not be
// framed by another site.
Response protected_page(http::PagePolicies& policies, const std::filesystem::path& file, Response response) {
    if (!http::StaticFiles::content_type(file).starts_with("text/html")) return response;
    response.set_header("Content-Security-Policy", policies.of(file));
    response.set_header("X-Frame-Options", "DENY");
    return response;
}

// A browser posts across sites without asking first only with a form's content types; requiring JSON's own
// keeps a foreign page from sending a body a route acts on.
bool is_json_content(const http::Request& request) {
    auto type = request.header("Content-Type");
    if (!type) return false;
    // Parameters are cut off first: "Application/JSON; charset=utf-8" leaves "Application/JSON",
    // which matches whatever its case. Without a ';' the whole value is taken.
    const auto media = text::trim(type->substr(0, type->find(';')));
    return text::iequals(media, "application/json");
}

// The exception's text goes to the log alone; the client gets a fixed message.
Response internal_error(const http::Request& request, const std::exception& failure) {
    spdlog::error("{} {} failed: {}", request.method, request.path(), failure.what());
    return http::error_response(500, http::texts::kInternalError);
}

// A handler whose failures become a 500 answer instead of ending the connection.
http::RequestHandler guarded(http::RequestHandler handler) {
    return [handler = std::move(handler)](const http::Request& request) -> asio::awaitable<Response> {
        try {
            co_return co_await handler(request);
        } catch (const std::exception& failure) {
            co_return internal_error(request, failure);
        }
    };
}

}  // namespace

RequestPipeline::RequestPipeline(const http::Router& router, const http::CorsPolicy& cors,
                                 std::optional<http::StaticFiles> static_files,
                                 accounts::SessionService& sessions, accounts::AccountStore& accounts,
                                 BlockingPool& pool, std::size_t default_body_limit)
    : router_(router),
      cors_(cors),
      static_files_(std::move(static_files)),
      page_policies_(std::string(assets::kBasePolicy)),
      sessions_(sessions),
      accounts_(accounts),
      pool_(pool),
      default_body_limit_(default_body_limit) {}

asio::awaitable<http::Admission> RequestPipeline::admit(const http::Request& head) {
    try {
        // Awaited inside the try rather than returned as it is, so that a failure in any step of
        // decide() is caught here.
        co_return co_await decide(head);
    } catch (const std::exception& failure) {
        co_return http::Admission::answer_now(internal_error(head, failure));
    }
}

void RequestPipeline::mount(std::string prefix, http::RequestHandler handler) {
    // Wrapped here because a mounted handler runs after admit() has returned, out of reach of its
    // catch.
    mounts_.emplace_back(std::move(prefix), guarded(std::move(handler)));
}

asio::awaitable<http::Admission> RequestPipeline::decide(const http::Request& head) {
    using http::Admission;
    // A browser sends a preflight without credentials, so it has to be answered before any session
    // check, and before the mounts so that it covers them too.
    if (head.method == "OPTIONS") co_return Admission::answer_now(cors_.preflight(head));
    // Prefixes are compared as plain text in the order of mounting; the first that fits takes the
    // request, whatever the method.
    for (const auto& [prefix, handler] : mounts_) {
        if (head.path().starts_with(prefix)) co_return Admission::read({default_body_limit_, false}, handler);
    }

    if (auto file = co_await serve_static(head)) co_return Admission::answer_now(std::move(*file));

    auto match = router_.match(head.method, head.path());
    std::optional<http::SessionUser> user;
    // Unknown paths answer 401 without a session too, so they tell nothing about which paths exist.
    const auto access = match.route ? match.route->access.kind : http::Access::Kind::Session;
    // For the other kinds of access `user` stays empty, which also means that the rate check below
    // does not apply to them.
    if (access == http::Access::Kind::Session || access == http::Access::Kind::Permission) {
        user = co_await authenticate(head);
        if (!user) co_return Admission::answer_now(http::error_response(401, http::texts::kSessionExpired));
    }
    // A typed id that is not one is part of the path, whoever asks.
    if (match.route && match.bad_id)
        co_return Admission::answer_now(http::error_response(400, http::texts::kInvalidId));
    // Needs the user found above: the session check has already returned for a request without
    // one, so `*user` holds a value here.
    if (access == http::Access::Kind::Permission && !co_await holds(*user, match.route->access.permission)) {
        co_return Admission::answer_now(http::error_response(403, http::texts::kForbidden));
    }
    if (!match.route) {
        co_return Admission::answer_now(match.path_known
                                            ? http::error_response(405, http::texts::kMethodNotAllowed)
                                            : http::error_response(404, http::texts::kNotFound));
    }
    if (access == http::Access::Kind::Capability && !co_await grants(*match.route, match)) {
        co_return Admission::answer_now(http::error_response(403, match.route->access.refusal));
    }
    // One unit is taken before the guard runs, so a request that the guard then refuses has used
    // it up as well.
    if (auto* rate = match.route->access.rate;
        rate && user && !rate->try_take(user->id, PersonRate::Clock::now()))
        co_return Admission::answer_now(http::error_response(429, http::texts::kTooManyActions));
    // Goes along with the guard's input and is then moved on to the route's handler through its
    // context.
    std::any found;
    if (const auto& guard = match.route->access.guard) {
        http::GuardInput input{match.ids, user, found};
        auto check = [&guard, &input] { return guard->check(input); };
        if (auto refusal = co_await pool_.run(check)) co_return Admission::answer_now(std::move(*refusal));
    }
    co_return read_for_route(*match.route, std::move(match), user, std::move(found));
}

http::Admission RequestPipeline::read_for_route(const http::Route& route, http::RouteMatch match,
                                                std::optional<http::SessionUser> user, std::any found) {
    // The route's own limit wins over the default, and a spooled body is marked as such for the
    // server that reads it.
    const http::BodyPlan plan{route.body_limit.value_or(default_body_limit_),
                              route.body_kind == http::BodyKind::spooled};
    // decide() has finished by the time this runs, so the closure owns the params, ids, user and
    // `found`. The route is held by reference: the router must outlive the requests it admitted.
    auto respond = [this, &route, params = std::move(match.params), ids = std::move(match.ids), user,
                    found = std::move(found)](const http::Request& request) -> asio::awaitable<Response> {
        nlohmann::json body;
        // An empty body skips both checks and reaches the handler as a JSON null, so a POST
        // without a body needs no content type.
        if (route.body_kind == http::BodyKind::json && !request.body.empty()) {
            if (!is_json_content(request)) co_return http::error_response(415, http::texts::kJsonRequired);
            // With exceptions turned off, malformed text gives a discarded value and a 400; a
            // throw would end as a 500 in guarded().
            body = nlohmann::json::parse(request.body, nullptr, false);
            if (body.is_discarded()) co_return http::error_response(400, http::texts::kInvalidBody);
        }
        http::RequestContext context{request, params, ids, std::move(body), user, found, pool_};
        co_return co_await route.handler(context);
    };
    return http::Admission::read(plan, guarded(std::move(respond)));
}

// Waits for the pool before returning, which keeps the references to the route and match valid
// while the check runs.
asio::awaitable<bool> RequestPipeline::grants(const http::Route& route, const http::RouteMatch& match) {
    auto check = [&route, &match] { return route.access.grants(match.params); };
    co_return co_await pool_.run(check);
}

asio::awaitable<std::optional<Response>> RequestPipeline::serve_static(const http::Request& request) {
    // nullopt means "not a file of the UI" and sends decide() on to the routes.
    if (!static_files_ || (request.method != "GET" && request.method != "HEAD") ||
        is_service_path(request.path())) {
        co_return std::nullopt;
    }
    const std::string path(request.path());
    const auto range = request.header("Range");
    auto read = [this, &path, &range]() -> std::optional<Response> {
        // With a web root, "/conversas/42" resolves to no file and gets index.html. A missing
        // "/assets/old.js" gets nullopt and goes on to the router; if no route takes it, the
        // answer is 401 without a session and 404 with one.
        if (auto file = static_files_->resolve(path)) {
            return protected_page(page_policies_, *file, http::StaticFiles::load(*file, path, range));
        }
        // Screens have addresses of their own: a path that names no file is the page that shows them.
        if (names_a_file(path)) return std::nullopt;
        auto page = static_files_->resolve(std::string(kPage));
        if (!page) return std::nullopt;
        return protected_page(page_policies_, *page,
                              http::StaticFiles::load(*page, std::string(kPage), range));
    };
    co_return co_await pool_.run(read);
}

// A missing header, one that holds no bearer token and a token with no session all give nullopt,
// so the client sees the same 401 for each.
asio::awaitable<std::optional<http::SessionUser>> RequestPipeline::authenticate(
    const http::Request& request) {
    auto authorization = request.header("Authorization");
    if (!authorization) co_return std::nullopt;
    auto token = accounts::bearer_token(*authorization);
    if (!token) co_return std::nullopt;
    auto find = [this, token = *token] { return sessions_.find(token); };
    auto session = co_await pool_.run(find);
    if (!session) co_return std::nullopt;
    co_return http::SessionUser{session->user_id, std::move(session->token_hash), session->confirmed_at_ms};
}

asio::awaitable<bool> RequestPipeline::holds(const http::SessionUser& user, const std::string& permission) {
    auto check = [this, &user, &permission] {
        // Permissions are looked up in the account store at each check rather than carried in the
        // session's user; an account that is not found holds none.
        auto profile = accounts_.find_user(user.id);
        return profile && std::ranges::find(profile->permissions, permission) != profile->permissions.end();
    };
    co_return co_await pool_.run(check);
}

}  // namespace korvel::app
