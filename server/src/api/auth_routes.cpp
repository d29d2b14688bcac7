#include <optional>
#include <string>

#include "api/routes.h"
#include "api/user_json.h"
#include "http/error_texts.h"
#include "util/text.h"

namespace korvel::api {
namespace {

namespace asio = boost::asio;

std::optional<std::string> string_member(const nlohmann::json& body, const char* key) {
    if (!body.is_object()) return std::nullopt;
    auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Any Authorization header is ignored here: a client may still hold a stale token when it signs in again.
asio::awaitable<http::Response> login(http::RequestContext& context, accounts::LoginService& service,
                                      BlockingPool& pool) {
    auto username = string_member(context.body, "username");
    auto password = string_member(context.body, "password");
    if (!username || text::trim(*username).empty() || !password || password->empty()) {
        co_return http::error_response(400, http::texts::kMissingCredentials);
    }
    auto attempt = [&service, &username, &password] { return service.login(*username, *password); };
    auto result = co_await pool.run(attempt);
    if (!result) co_return http::error_response(401, http::texts::kInvalidCredentials);

    co_return http::json_response(200, {{"success", true},
                                        {"data",
                                         {{"access_token", result->session.token},
                                          {"token_type", "Bearer"},
                                          {"expires_in", result->session.expires_in_seconds},
                                          {"user", user_summary_json(result->user)}}}});
}

}  // namespace

void add_auth_routes(http::Router& router, accounts::LoginService& service, BlockingPool& pool) {
    router.add("POST", "/api/membership/auth/login", http::Access::Public,
               [&service, &pool](http::RequestContext& context) { return login(context, service, pool); });
}

}  // namespace korvel::api
