// Every route of the assembled service, checked for who may call it: without a session (or with a forged one)
// only public routes answer anything but 401, a permission route answers 403 to whoever lacks it, a typed id
// that is not one answers 400, and every route's guard refuses whoever has no right to the resource.
#include <gtest/gtest.h>

#include <any>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <functional>
#include <string>
#include <tuple>

#include "app/api_catalogue.h"
#include "app/pipeline.h"
#include "app/server_app.h"
#include "modules/accounts/account_store.h"
#include "modules/accounts/sessions.h"
#include "realtime/engine_server.h"
#include "support/module_harness.h"
#include "support/new_person.h"

namespace korvel {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// The fixture's own route asks for this permission, and the permission test grants it to one
// person. Both must use the same string, or the holder would be refused as well.
constexpr std::string_view kHeldPermission = "Screen:Suporte:View";

// The service's modules on a fresh database, with requests handled in this process.
class RouteTable : public ::testing::Test, protected testing::ModuleHarness {
  protected:
    // A null limit leaves the service's own one in place, so plain tests run under the limit the
    // service sets.
    RouteTable() : RouteTable(nullptr) {}
    // With `broadcast_writes` in place of the service's own limit on writes told to many.
    explicit RouteTable(std::shared_ptr<PersonRate> broadcast_writes) {
        // Replaced before install_modules is handed modules_, so that the modules are installed
        // with this limit and not the service's own.
        if (broadcast_writes) modules_.broadcast_writes = std::move(broadcast_writes);
        app::install_modules(modules_);
        // A route of the permission kind, so the rule is exercised whatever the modules declare.
        router_.add({"GET", "/api/test/held", http::Access::holding(std::string(kHeldPermission)),
                     [](http::RequestContext&) -> asio::awaitable<http::Response> {
                         co_return http::json_response(200, {{"ok", true}});
                     }});
        // Built last, inside the constructor body, because it is handed the filled router and
        // looks up the session service and the account storage by type. That is also why pipeline_
        // is an optional.
        pipeline_.emplace(router_, cors_, std::nullopt, modules_.services.need<accounts::SessionService>(),
                          modules_.services.need<accounts::Storage>(), pool_, 1024 * 1024);
    }

    // Creates a person holding exactly `permissions` and returns a token issued for them, without
    // going through a login. Each call makes a new person and overwrites last_user_, so a test
    // that needs the id must read it before the next call.
    std::string token_of(std::vector<std::string> permissions) {
        auto person = testing::new_person("p" + std::to_string(++people_) + "@x.test");
        person.permissions = std::move(permissions);
        const auto id = modules_.services.need<accounts::Storage>().create_user(std::move(person));
        last_user_ = id;
        return modules_.services.need<accounts::SessionService>().issue(id, "test").token;
    }

    // The route with every path parameter `value`.
    http::Response send(const http::Route& route, const std::string& token, const std::string& value = "1") {
        // Rebuilt from the segments: with `value` "1", /api/korvel/channels/{id:int}/members
        // becomes /api/korvel/channels/1/members. A route with several parameters gets the same
        // value in each of them, and no body is sent.
        std::string target;
        for (const auto& segment : route.segments)
            target += "/" + (segment.starts_with('{') ? value : segment);
        return call(route.method, target, token);
    }

    // Takes one request through the whole pipeline and blocks until it is answered. Because it
    // blocks, the coroutine below may refer to the local `request`.
    http::Response call(const std::string& method, const std::string& target, const std::string& token,
                        const std::optional<nlohmann::json>& body = std::nullopt) {
        http::Request request;
        request.method = method;
        request.target = target;
        if (body) {
            request.body = body->dump();
            request.headers.emplace_back("Content-Type", "application/json");
        }
        // An empty token sends no Authorization header at all, which is a different case from a
        // header with an unknown token.
        if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
        // A coroutine lambda's captures live in the lambda object and not in the coroutine's
        // frame, so it is kept in a named variable until the answer has arrived. Calling a
        // temporary would leave `this` and `request` dangling after the first suspension.
        auto exchange = [this, &request]() -> asio::awaitable<http::Response> {
            // Admission either carries a finished answer, such as a refusal, or leaves the request
            // to respond(), which gives the route's own answer. Tests see the same kind of
            // response from both paths.
            auto admission = co_await pipeline_->admit(request);
            if (admission.answer) co_return std::move(*admission.answer);
            co_return co_await admission.respond(request);
        };
        // use_future turns the coroutine into a std::future, and get() rethrows whatever escaped
        // from it, so an exception in the pipeline fails the test instead of being lost.
        auto answer = asio::co_spawn(io_, exchange(), asio::use_future);
        // An io_context that has run out of work stays stopped, and running it again would return
        // at once. Without the restart the second request of a test would never progress. The loop
        // then runs the context in short slices on this thread until the future is ready.
        io_.restart();
        while (answer.wait_for(0s) != std::future_status::ready) io_.run_for(10ms);
        return answer.get();
    }

    // What a namespace's admission answers a socket connecting with `auth`: null admits it.
    std::optional<nlohmann::json> admission(realtime::Namespace& nsp, nlohmann::json auth) {
        // A session with no network connection behind it. The socket is only offered to the
        // namespace's admit and never added, so these checks leave no connected socket behind.
        auto session =
            std::make_shared<realtime::EngineSession>(asio::make_strand(io_), realtime::random_id(),
                                                      realtime::EngineOptions{}, [](const std::string&) {});
        auto socket = std::make_shared<realtime::Socket>(nsp, session, std::move(auth));
        // admit gets a reference to the socket, which the local shared_ptr keeps alive until the
        // future has been read.
        auto answer = asio::co_spawn(io_, nsp.admit(*socket), asio::use_future);
        io_.restart();
        while (answer.wait_for(0s) != std::future_status::ready) io_.run_for(10ms);
        return answer.get();
    }

    // Declared before pipeline_, so it is constructed before the pipeline is handed it and
    // destroyed after the pipeline is gone.
    const http::CorsPolicy cors_{{}};
    std::optional<app::RequestPipeline> pipeline_;
    int people_ = 0;
    // The id of the person token_of created last, 0 until there is one.
    std::int64_t last_user_ = 0;
};

TEST_F(RouteTable, OnlyPublicRoutesAnswerWithoutALiveSession) {
    // Keeps the loop from passing on a nearly empty router: the fixture adds one route itself, so
    // at least two must have come from the modules.
    ASSERT_GT(router_.routes().size(), 2u);
    for (const auto& route : router_.routes()) {
        // These two kinds do not depend on a session. Capability routes have their own refusal, a
        // 403, checked in a test below.
        if (route.access.kind == http::Access::Kind::Public ||
            route.access.kind == http::Access::Kind::Capability)
            continue;
        // The first turn sends no header, the second a bearer token that was never issued. Both
        // must end in the same 401.
        for (const std::string token : {"", "forged-token-that-opens-nothing"}) {
            EXPECT_EQ(send(route, token).status, 401)
                << route.method << " " << route.pattern << " token " << (token.empty() ? "none" : token);
        }
    }
}

TEST_F(RouteTable, EveryRealtimeNamespaceAdmitsOnlyALiveSession) {
    const auto names = sockets_.names();
    // Without this the loop could pass on a list that lacks the modules' namespaces.
    ASSERT_NE(std::ranges::find(names, "/meet"), names.end());
    const auto live = token_of({});
    for (const auto& name : names) {
        auto& nsp = sockets_.of(name);
        // No token, an unknown token, and a token that is a number and not a string. The last must
        // be refused like the others: an exception from admit would come out of the future and
        // fail the test.
        for (const auto& auth : {nlohmann::json::object(), nlohmann::json{{"token", "forged-token"}},
                                 nlohmann::json{{"token", 7}}}) {
            EXPECT_TRUE(admission(nsp, auth).has_value()) << name << " " << auth.dump();
        }
        // The same namespace must admit a live session, otherwise one that refuses everybody would
        // pass the checks above.
        EXPECT_EQ(admission(nsp, {{"token", live}}), std::nullopt) << name;
    }
}

TEST_F(RouteTable, AddressCapabilityRoutesRefuseAnAddressTheyDidNotHandOut) {
    int checked = 0;
    for (const auto& route : router_.routes()) {
        if (route.access.kind != http::Access::Kind::Capability) continue;
        // The address is the pattern with "1" for each parameter, which nobody was given. The
        // expected answer is 403 and not 401, since signing in would not help.
        EXPECT_EQ(send(route, "").status, 403) << route.method << " " << route.pattern;
        ++checked;
    }
    // At least one such route must exist, or the loop would have checked nothing.
    EXPECT_GE(checked, 1);
}

TEST_F(RouteTable, PermissionRoutesAnswer403WithoutThePermission) {
    // Signed in but holding nothing, so the refusal is 403 for the missing permission and not 401
    // for the missing session.
    const auto without = token_of({});
    const auto with = token_of({std::string(kHeldPermission)});
    int checked = 0;
    for (const auto& route : router_.routes()) {
        if (route.access.kind != http::Access::Kind::Permission) continue;
        const auto refused = send(route, without);
        EXPECT_EQ(refused.status, 403) << route.method << " " << route.pattern;
        EXPECT_EQ(nlohmann::json::parse(refused.body)["error"],
                  "Você não tem permissão para acessar este recurso.");
        ++checked;
    }
    // The fixture's own route guarantees one, even if no module declares a route of this kind.
    EXPECT_GE(checked, 1);
    // Dereferenced without a check because the fixture's constructor always adds this route.
    const auto& held =
        *std::ranges::find_if(router_.routes(), [](const auto& r) { return r.pattern == "/api/test/held"; });
    // Only this route is also tried by a holder. It shows that the permission opens the very route
    // that refused the other person.
    EXPECT_EQ(send(held, with).status, 200);
}

TEST_F(RouteTable, TypedIdsThatAreNotIdsAnswer400BeforeTheRoute) {
    // The session is live so that a bad id cannot be hidden behind a 401. The person has no rights
    // either, so on a guarded route a 400 in place of a 403 means the id was rejected before the
    // guard was asked.
    const auto live = token_of({});
    int checked = 0;
    for (const auto& route : router_.routes()) {
        if (route.pattern.find(":int}") == std::string::npos) continue;
        // A word, zero, a negative number, a leading zero and a number too large for 64 bits. An
        // id is therefore a positive decimal number in its one plain spelling: "1" passes where
        // "01" does not.
        for (const std::string bad : {"abc", "0", "-1", "01", "99999999999999999999"}) {
            const auto answer = send(route, live, bad);
            EXPECT_EQ(answer.status, 400) << route.method << " " << route.pattern << " " << bad;
            EXPECT_EQ(nlohmann::json::parse(answer.body)["error"], "Identificador inválido.")
                << route.pattern;
        }
        // Counts routes and not requests: five bad ids on one route add one.
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

// Someone's group, a message in it and a team: each the first of its kind, so id 1 names it on every route.
// Whoever else signs in has no right to any of them; their owner has every right.
TEST_F(RouteTable, EveryGuardRefusesAStrangerAndLetsTheOwnerThrough) {
    const auto owner = token_of({});
    // Taken now because creating the stranger below overwrites last_user_.
    const std::optional<http::SessionUser> owner_user = http::SessionUser{last_user_, {}};
    // These three must succeed before anything else is worth checking, hence ASSERT. The database
    // is fresh, so the group gets id 1, which the next request already relies on.
    ASSERT_EQ(call("POST", "/api/korvel/channels/group", owner, nlohmann::json{{"name", "G"}}).status, 200);
    ASSERT_EQ(call("POST", "/api/korvel/channels/1/messages", owner, nlohmann::json{{"text", "oi"}}).status,
              200);
    ASSERT_EQ(call("POST", "/api/korvel/teams", owner, nlohmann::json{{"name", "Equipe"}}).status, 200);
    const auto stranger = token_of({});

    int checked = 0;
    for (const auto& route : router_.routes()) {
        const auto& guard = route.access.guard;
        // Routes without a guard have no per-resource rule to check here.
        if (!guard) continue;
        // The stranger goes through the full pipeline with 1 for each parameter, so the ids name
        // things that exist and the 403 comes from the missing right.
        const auto refused = send(route, stranger);
        EXPECT_EQ(refused.status, 403) << route.method << " " << route.pattern << " " << guard->name;
        EXPECT_TRUE(nlohmann::json::parse(refused.body).contains("error")) << route.pattern;

        http::PathIds ids;
        // The guard lists the names of the ids it reads, and each is given 1, the same resource
        // the stranger was just refused.
        for (const auto& id : guard->ids) ids.emplace(id, 1);
        std::any found;
        http::GuardInput input{ids, owner_user, found};
        // For the owner only the guard is run, not the request. The handlers stay out of it, so no
        // route can change or delete the group, message or team that later turns of the loop still
        // need.
        auto check = [&guard, &input] { return guard->check(input); };
        // The check runs through the pool while this thread drives io_. It refers to `ids`,
        // `found` and `input`, which live until the end of this turn, after the answer has been
        // read.
        auto owner_answer = asio::co_spawn(io_, pool_.run(check), asio::use_future);
        io_.restart();
        while (owner_answer.wait_for(0s) != std::future_status::ready) io_.run_for(10ms);
        // A guard answers with nothing when it lets the caller through.
        EXPECT_EQ(owner_answer.get(), std::nullopt) << route.pattern << " " << guard->name;
        ++checked;
    }
    // Guards against a pass with few or no guarded routes, which would happen if routes lost their
    // guards.
    EXPECT_GE(checked, 20);
    // Refused before the handler: nothing the stranger sent reached the message.
    const auto messages = call("GET", "/api/korvel/channels/1/messages", owner);
    const auto list = nlohmann::json::parse(messages.body);
    // Exactly the owner's message must remain: a second one would mean that a refused request had
    // still been stored.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["text"], "oi");
}

// The fixture's own permission route is in no catalogue: the service would refuse to start with it, and say
// which route it is.
TEST_F(RouteTable, AServiceRoutingARouteTheCatalogueLacksRefusesToStart) {
    const auto catalogue = nlohmann::json::parse(app::api_catalogue());
    // The whole list is compared, so this also shows that apart from the fixture's route the
    // service and its catalogue agree.
    EXPECT_EQ(app::catalogue_differences(catalogue, router_, sockets_),
              std::vector<std::string>{"route GET /api/test/held is routed but not in the catalogue"});
    // Caught by hand because the message has to be read as well. ADD_FAILURE only records a
    // failure and throws nothing, so it cannot end up in the catch below.
    try {
        app::require_catalogue(router_, sockets_);
        ADD_FAILURE() << "started with a route the catalogue lacks";
    } catch (const std::runtime_error& refused) {
        EXPECT_NE(std::string(refused.what()).find("GET /api/test/held"), std::string::npos)
            << refused.what();
    }
}

TEST_F(RouteTable, EveryDifferenceFromTheCatalogueIsNamed) {
    using Json = nlohmann::json;
    const auto catalogue = Json::parse(app::api_catalogue());
    // Finds an entry's position by method and pattern. It throws when there is none, so a renamed
    // route stops the test here instead of letting the cases edit the wrong entry.
    const auto route_index = [&catalogue](std::string_view method, std::string_view pattern) {
        const auto& routes = catalogue["routes"];
        for (std::size_t i = 0; i < routes.size(); ++i)
            if (routes[i]["method"] == method && routes[i]["pattern"] == pattern) return i;
        throw std::logic_error("not catalogued: " + std::string(pattern));
    };
    // The position holds for every case because each one edits its own copy of the untouched
    // catalogue.
    const auto members = route_index("GET", "/api/korvel/channels/{id:int}/members");
    // `change` makes one edit to the catalogue and `difference` is the single line that edit must
    // produce. `what` names the case when it fails.
    const struct {
        std::string what;
        std::function<void(Json&)> change;
        std::string difference;
    } cases[] = {
        {"an entry dropped", [&](Json& c) { c["routes"].erase(members); },
         "route GET /api/korvel/channels/{id:int}/members is routed but not in the catalogue"},
        {"another guard", [&](Json& c) { c["routes"][members]["guard"] = "team_owner(id)"; },
         "route GET /api/korvel/channels/{id:int}/members has access session, guard conversation_member(id) "
         "but "
         "the catalogue says access session, guard team_owner(id)"},
        {"no guard", [&](Json& c) { c["routes"][members]["guard"] = nullptr; },
         "route GET /api/korvel/channels/{id:int}/members has access session, guard conversation_member(id) "
         "but "
         "the catalogue says access session, guard none"},
        {"another access", [&](Json& c) { c["routes"][members]["access"] = "public"; },
         "route GET /api/korvel/channels/{id:int}/members has access session, guard conversation_member(id) "
         "but "
         "the catalogue says access public, guard conversation_member(id)"},
        {"planned though routed", [&](Json& c) { c["routes"][members]["status"] = "planned"; },
         "route GET /api/korvel/channels/{id:int}/members is routed but catalogued as not offered"},
        {"offered but not routed",
         [](Json& c) {
             // Leaves out the guard key altogether, as a catalogue entry may still be compared
             // without one.
             c["routes"].push_back({{"method", "GET"},
                                    {"pattern", "/api/korvel/nowhere"},
                                    {"access", "session"},
                                    {"status", "offered"}});
         },
         "route GET /api/korvel/nowhere is in the catalogue but not routed"},
        {"a taken event dropped",
         [](Json& c) {
             auto& events = c["events"];
             // The direction is compared too, so an entry of the same name going the other way
             // would stay. The size is read again on every turn, which keeps the index in range
             // after the erase.
             for (std::size_t i = 0; i < events.size(); ++i)
                 if (events[i]["name"] == "korvel:typing" && events[i]["direction"] == "to-service")
                     events.erase(i);
         },
         "event / korvel:typing is taken but not offered in the catalogue"},
        {"an event nothing takes",
         [](Json& c) {
             c["events"].push_back({{"name", "korvel:nothing"},
                                    {"namespace", "/"},
                                    {"direction", "to-service"},
                                    {"status", "offered"}});
         },
         "event / korvel:nothing is in the catalogue but nothing takes it"},
    };
    http::Router assembled;  // the modules' routes alone, without the fixture's own
    for (const auto& route : router_.routes()) {
        if (route.pattern == "/api/test/held") continue;
        assembled.add(
            {route.method, route.pattern, route.access, route.handler, route.body_limit, route.body_kind});
    }
    // The unchanged catalogue must match first. Otherwise a difference already there would show up
    // in every case and hide which edit caused it.
    ASSERT_EQ(app::catalogue_differences(catalogue, assembled, sockets_), std::vector<std::string>{});
    for (const auto& [what, change, difference] : cases) {
        // A fresh copy for each case, so that the edits do not add up.
        auto changed = catalogue;
        change(changed);
        // Compared as a whole list: one edit must give one line, and a second, follow-on complaint
        // would fail the case.
        EXPECT_EQ(app::catalogue_differences(changed, assembled, sockets_),
                  std::vector<std::string>{difference})
            << what;
    }
}

}  // namespace
}  // namespace korvel

namespace korvel {
namespace {

// Three writes told to many per person, then (as good as) none: the regression of a person flooding
// everyone's sockets.
class BroadcastWrites : public RouteTable {
  protected:
    BroadcastWrites() : RouteTable(std::make_shared<PersonRate>(0.001, 3)) {}
};

TEST_F(BroadcastWrites, ABurstPastThePersonsLimitIs429AndOthersAreUnaffected) {
    const auto flooder = token_of({});
    const auto other = token_of({});
    ASSERT_EQ(call("POST", "/api/korvel/channels/group", flooder, nlohmann::json{{"name", "G"}}).status, 200)
        << "a write told to no one draws on no limit";
    // These two tasks and the message below use up the allowance of three. The group above was not
    // counted, or the message would already be refused.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(call("POST", "/api/korvel/tasks", flooder, nlohmann::json{{"title", "t"}}).status, 200)
            << i;
    ASSERT_EQ(call("POST", "/api/korvel/channels/1/messages", flooder, nlohmann::json{{"text", "oi"}}).status,
              200);

    // A new task, a change to an existing one and a message are all refused, though only one
    // message was sent before: the allowance is one per person across these routes, not one per
    // route.
    for (const auto& [method, target, body] :
         {std::tuple{"POST", "/api/korvel/tasks", nlohmann::json{{"title", "t"}}},
          std::tuple{"POST", "/api/korvel/tasks/1", nlohmann::json{{"status", "done"}}},
          std::tuple{"POST", "/api/korvel/channels/1/messages", nlohmann::json{{"text", "de novo"}}}}) {
        const auto refused = call(method, target, flooder, body);
        EXPECT_EQ(refused.status, 429) << target;
        EXPECT_EQ(nlohmann::json::parse(refused.body)["error"],
                  "Muitas ações em pouco tempo. Aguarde alguns segundos e tente novamente.");
    }
    EXPECT_EQ(call("GET", "/api/korvel/tasks", flooder).status, 200) << "reading is not limited";
    EXPECT_EQ(call("POST", "/api/korvel/tasks", other, nlohmann::json{{"title", "meu"}}).status, 200)
        << "another person has a bucket of their own";
    // The flooder's two tasks and the other person's one make three. Had the refused task been
    // stored there would be four.
    const auto tasks = nlohmann::json::parse(call("GET", "/api/korvel/tasks", other).body);
    EXPECT_EQ(tasks.size(), 3u) << "nothing refused was stored";
}

}  // namespace
}  // namespace korvel
