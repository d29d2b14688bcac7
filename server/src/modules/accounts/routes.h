#pragma once

#include "http/router.h"
#include "modules/accounts/account_store.h"
#include "modules/accounts/login.h"
#include "modules/accounts/sign_in_throttle.h"
#include "util/blocking_pool.h"
#include "util/bounded_pool.h"

namespace korvel::accounts {

// What password sign-in needs: the check itself, the attempt limits, and threads of its own for hashing so a
// crowd of guesses cannot hold up everyone else's requests.
struct SignInServices {
    accounts::LoginService& login;
    accounts::SignInThrottle& throttle;
    BoundedPool& hashing;
};

// POST /api/membership/auth/login
void add_auth_routes(http::Router& router, const SignInServices& services);
// GET /api/korvel/me
void add_me_routes(http::Router& router, AccountStore& accounts);

}  // namespace korvel::accounts
