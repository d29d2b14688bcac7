#include "http/error_texts.h"
#include "modules/accounts/routes.h"
#include "modules/accounts/user_json.h"

namespace korvel::accounts {
namespace {

namespace asio = boost::asio;

asio::awaitable<http::Response> get_me(http::RequestContext& context, AccountStore& accounts) {
    const auto id = context.user->id;
    auto load = [&accounts, id] { return accounts.find_user(id); };
    auto user = co_await context.blocking(load);
    // A session whose account is gone is no session.
    if (!user) co_return http::error_response(401, http::texts::kSessionExpired);
    co_return http::json_response(200, me_json(*user));
}

}  // namespace

void add_me_routes(http::Router& router, AccountStore& accounts) {
    router.add({"GET", "/api/korvel/me", http::Access::signed_in(),
                [&accounts](http::RequestContext& context) { return get_me(context, accounts); }});
}

}  // namespace korvel::accounts
