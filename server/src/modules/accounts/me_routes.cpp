/*
 * Answers who is signed in, reading the account from storage on each request.
 */
#include "http/error_texts.h"
#include "http/pool_handlers.h"
#include "modules/accounts/routes.h"
#include "modules/accounts/user_json.h"

namespace korvel::accounts {
namespace {

http::Response get_me(http::RequestContext& context, AccountStore& accounts) {
    // `context.user` is read unchecked, so this handler needs a route with signed-in access.
    auto user = accounts.find_user(context.user->id);
    // A session whose account is gone is no session.
    if (!user) return http::error_response(401, http::texts::kSessionExpired);
    return http::json_response(200, me_json(*user));
}

}  // namespace

void add_me_routes(http::Router& router, AccountStore& accounts) {
    // The handler keeps a reference to `accounts`, which must outlive the router.
    router.add(
        {"GET", "/api/korvel/me", http::Access::signed_in(),
         http::on_pool([&accounts](http::RequestContext& context) { return get_me(context, accounts); })});
}

}  // namespace korvel::accounts
