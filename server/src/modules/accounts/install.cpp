#include "modules/accounts/install.h"

#include <chrono>

#include "modules/accounts/login.h"
#include "modules/accounts/routes.h"
#include "modules/accounts/session_guard.h"
#include "modules/accounts/sessions.h"
#include "modules/accounts/sign_in_throttle.h"
#include "modules/accounts/sql_account_store.h"
#include "util/bounded_pool.h"

namespace korvel::accounts {
namespace {

// Password checks (argon2id is memory-hard): a couple at a time is what one machine affords without slowing
// everything else.
constexpr std::size_t kHashingThreads = 2;
// Ten guesses at one account, then one a minute; thirty failures from one address, then one every ten
// seconds. A successful sign-in gives its attempt back.
constexpr BucketRule kSignInsPerAccount{10, std::chrono::seconds(60)};
constexpr BucketRule kSignInsPerAddress{30, std::chrono::seconds(10)};

struct Accounts {
    explicit Accounts(ModuleContext& context)
        : store(context.database),
          sessions(store, context.settings.session_ttl),
          login(store, sessions),
          hashing(kHashingThreads, context.settings.max_waiting_sign_ins),
          throttle(kSignInsPerAccount, kSignInsPerAddress),
          sign_in{login, throttle, hashing},
          guard(context.channel(), sessions, context.pool, context.executor,
                context.settings.max_sockets_per_person) {}

    SqlAccountStore store;
    SessionService sessions;
    LoginService login;
    BoundedPool hashing;
    SignInThrottle throttle;
    SignInServices sign_in;
    SessionGuard guard;
};

}  // namespace

void install(ModuleContext& context) {
    auto accounts = std::make_shared<Accounts>(context);
    add_auth_routes(context.router, accounts->sign_in);
    add_me_routes(context.router, accounts->store);
    context.accounts = &accounts->store;
    context.sessions = &accounts->sessions;
    context.keep.push_back(std::move(accounts));
}

}  // namespace korvel::accounts
