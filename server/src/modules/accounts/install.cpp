#include "modules/accounts/install.h"

#include <spdlog/spdlog.h>

#include <chrono>

#include "modules/accounts/demo_seed.h"
#include "modules/accounts/login.h"
#include "modules/accounts/login_codes.h"
#include "modules/accounts/password_recovery.h"
#include "modules/accounts/routes.h"
#include "modules/accounts/second_factor.h"
#include "modules/accounts/session_guard.h"
#include "modules/accounts/sessions.h"
#include "modules/accounts/sign_in_factor_store.h"
#include "modules/accounts/sign_in_throttle.h"
#include "modules/accounts/sql_account_store.h"
#include "outbound/outgoing_queue.h"
#include "util/bounded_pool.h"
#include "util/secret_keys.h"

namespace korvel::accounts {
namespace {

// Password checks (argon2id is memory-hard): a couple at a time is what one machine affords without slowing
// everything else.
constexpr std::size_t kHashingThreads = 2;
// Ten guesses at one account, then one a minute; thirty failures from one address, then one every ten
// seconds. A successful sign-in gives its attempt back. Every way in (password, code, second factor,
// recovery) draws on the same buckets.
constexpr BucketRule kSignInsPerAccount{10, std::chrono::seconds(60)};
constexpr BucketRule kSignInsPerAddress{30, std::chrono::seconds(10)};

struct Accounts {
    explicit Accounts(ModuleContext& context)
        : store(context.database),
          factors(context.database),
          keys(SecretKeys::load(context.settings.secret_key, context.settings.secret_key_file)),
          outgoing(outbound::make_outgoing_queue(context.settings)),
          audit(context.database),
          sessions(store, context.settings.session_ttl, context.settings.max_sessions_per_person),
          login(store),
          codes(store, factors, *outgoing, keys,
                {context.settings.login_code_ttl, context.settings.code_resend_interval}),
          second_factor(factors, keys, context.settings.second_factor_ttl),
          recovery(store, factors, *outgoing, context.settings.reset_link_ttl),
          hashing(kHashingThreads, context.settings.max_waiting_sign_ins),
          notices(*outgoing),
          throttle(kSignInsPerAccount, kSignInsPerAddress),
          guard({&context.channel(), &context.meet_channel()}, sessions, context.pool, context.executor,
                context.settings.max_sockets_per_person),
          sign_in{store,
                  login,
                  codes,
                  second_factor,
                  recovery,
                  sessions,
                  guard,
                  throttle,
                  hashing,
                  notices,
                  audit,
                  background,
                  context.settings.public_url,
                  context.port} {
        // Sockets of a session ended to make room for a newer one close with it.
        sessions.on_crowded_out(
            [this](std::string_view token_hash) { guard.end_sockets_of_session(token_hash); });
    }

    SqlAccountStore store;
    SignInFactorStore factors;
    SecretKeys keys;
    std::unique_ptr<outbound::OutgoingQueue> outgoing;
    AccountAudit audit;
    SessionService sessions;
    LoginService login;
    LoginCodes codes;
    SecondFactor second_factor;
    PasswordRecovery recovery;
    BoundedPool hashing;
    AccountNotices notices;
    SignInThrottle throttle;
    SessionGuard guard;
    // One thread: codes and links are sent in the order they were asked for. Bounded, as anyone may ask.
    BoundedPool background{1, 1000};
    SignInServices sign_in;
};

}  // namespace

void install(ModuleContext& context) {
    auto accounts = std::make_shared<Accounts>(context);
    add_auth_routes(context.router, accounts->sign_in);
    add_code_routes(context.router, accounts->sign_in);
    add_two_factor_routes(context.router, accounts->sign_in);
    add_recovery_routes(context.router, accounts->sign_in);
    add_session_routes(context.router, accounts->sign_in);
    add_admin_routes(context.router, accounts->sign_in);
    add_me_routes(context.router, accounts->store);
    context.add_demo_seed([&store = accounts->store, password = context.settings.demo_password] {
        spdlog::info("demo organisation: {} people added", seed::seed_demo(store, password));
    });
    context.services.provide<Storage>(accounts->store);
    context.services.provide(accounts->sessions);
    context.services.provide(accounts->notices);
    context.keep.push_back(std::move(accounts));
}

}  // namespace korvel::accounts
