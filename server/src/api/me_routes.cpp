/*
 * Returns the signed-in user's own record, loaded from the account store on the blocking pool so
 * that the coroutine does not wait on storage itself.
 */
#include "api/routes.h"
#include "api/user_json.h"
#include "http/error_texts.h"

namespace korvel::api {
namespace {

namespace asio = boost::asio;

asio::awaitable<http::Response> get_me(http::RequestContext& context, storage::AccountStore& accounts,
                                       BlockingPool& pool) {
    // context.user is dereferenced unchecked, which relies on the route being registered with
    // Access::Session.
    const auto id = context.user->id;
    auto load = [&accounts, id] { return accounts.find_user(id); };
    auto user = co_await pool.run(load);
    // A session whose account is gone is no session.
    if (!user) co_return http::error_response(401, http::texts::kSessionExpired);
    co_return http::json_response(200, me_json(*user));
}

}  // namespace

void add_me_routes(http::Router& router, storage::AccountStore& accounts, BlockingPool& pool) {
    // The store and the pool are captured by reference and must outlive the router.
    router.add("GET", "/api/korvel/me", http::Access::Session,
               [&accounts, &pool](http::RequestContext& context) { return get_me(context, accounts, pool); });
}

}  // namespace korvel::api
