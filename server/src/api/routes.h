#pragma once

#include "accounts/login.h"
#include "http/router.h"
#include "storage/storage.h"
#include "util/blocking_pool.h"

namespace korvel::api {

// POST /api/membership/auth/login
void add_auth_routes(http::Router& router, accounts::LoginService& login, BlockingPool& pool);
// GET /api/korvel/me
void add_me_routes(http::Router& router, storage::AccountStore& accounts, BlockingPool& pool);

}  // namespace korvel::api
