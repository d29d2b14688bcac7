// Every route of the assembled service, checked for who may call it: without a session (or with a forged one)
// only public routes answer anything but 401, and a permission route answers 403 to whoever lacks it.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <string>

#include "app/pipeline.h"
#include "app/server_app.h"
#include "modules/accounts/account_store.h"
#include "modules/accounts/sessions.h"
#include "realtime/engine_server.h"
#include "support/module_harness.h"

namespace korvel {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

constexpr std::string_view kHeldPermission = "Screen:Suporte:View";

// The service's modules on a fresh database, with requests handled in this process.
class RouteTable : public ::testing::Test, protected testing::ModuleHarness {
  protected:
    RouteTable() {
        app::install_modules(modules_);
        // A route of the permission kind, so the rule is exercised whatever the modules declare.
        router_.add({"GET", "/api/test/held", http::Access::holding(std::string(kHeldPermission)),
                     [](http::RequestContext&) -> asio::awaitable<http::Response> {
                         co_return http::json_response(200, {{"ok", true}});
                     }});
        pipeline_.emplace(router_, cors_, std::nullopt, modules_.services.need<accounts::SessionService>(),
                          modules_.services.need<accounts::Storage>(), pool_, 1024 * 1024);
    }

    std::string token_of(std::vector<std::string> permissions) {
        const auto id = modules_.services.need<accounts::Storage>().create_user(
            {.email = "p" + std::to_string(++people_) + "@x.test",
             .first_name = "Pessoa",
             .last_name = "Teste",
             .job_title = {},
             .department = {},
             .phone = {},
             .company = {},
             .manager_id = {},
             .password_hash = "x",
             .roles = {},
             .permissions = std::move(permissions)});
        return modules_.services.need<accounts::SessionService>().issue(id, "test").token;
    }

    http::Response send(const http::Route& route, const std::string& token) {
        http::Request request;
        request.method = route.method;
        for (const auto& segment : route.segments)
            request.target += "/" + (segment.starts_with('{') ? "1" : segment);
        if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
        auto exchange = [this, &request]() -> asio::awaitable<http::Response> {
            auto admission = co_await pipeline_->admit(request);
            if (admission.answer) co_return std::move(*admission.answer);
            co_return co_await admission.respond(request);
        };
        auto answer = asio::co_spawn(io_, exchange(), asio::use_future);
        io_.restart();
        while (answer.wait_for(0s) != std::future_status::ready) io_.run_for(10ms);
        return answer.get();
    }

    // What a namespace's admission answers a socket connecting with `auth`: null admits it.
    std::optional<nlohmann::json> admission(realtime::Namespace& nsp, nlohmann::json auth) {
        auto session =
            std::make_shared<realtime::EngineSession>(asio::make_strand(io_), realtime::random_id(),
                                                      realtime::EngineOptions{}, [](const std::string&) {});
        auto socket = std::make_shared<realtime::Socket>(nsp, session, std::move(auth));
        auto answer = asio::co_spawn(io_, nsp.admit(*socket), asio::use_future);
        io_.restart();
        while (answer.wait_for(0s) != std::future_status::ready) io_.run_for(10ms);
        return answer.get();
    }

    const http::CorsPolicy cors_{{}};
    std::optional<app::RequestPipeline> pipeline_;
    int people_ = 0;
};

TEST_F(RouteTable, OnlyPublicRoutesAnswerWithoutALiveSession) {
    ASSERT_GT(router_.routes().size(), 2u);
    for (const auto& route : router_.routes()) {
        if (route.access.kind == http::Access::Kind::Public ||
            route.access.kind == http::Access::Kind::Capability)
            continue;
        for (const std::string token : {"", "forged-token-that-opens-nothing"}) {
            EXPECT_EQ(send(route, token).status, 401)
                << route.method << " " << route.pattern << " token " << (token.empty() ? "none" : token);
        }
    }
}

TEST_F(RouteTable, EveryRealtimeNamespaceAdmitsOnlyALiveSession) {
    const auto names = sockets_.names();
    ASSERT_NE(std::ranges::find(names, "/meet"), names.end());
    const auto live = token_of({});
    for (const auto& name : names) {
        auto& nsp = sockets_.of(name);
        for (const auto& auth : {nlohmann::json::object(), nlohmann::json{{"token", "forged-token"}},
                                 nlohmann::json{{"token", 7}}}) {
            EXPECT_TRUE(admission(nsp, auth).has_value()) << name << " " << auth.dump();
        }
        EXPECT_EQ(admission(nsp, {{"token", live}}), std::nullopt) << name;
    }
}

TEST_F(RouteTable, AddressCapabilityRoutesRefuseAnAddressTheyDidNotHandOut) {
    int checked = 0;
    for (const auto& route : router_.routes()) {
        if (route.access.kind != http::Access::Kind::Capability) continue;
        EXPECT_EQ(send(route, "").status, 403) << route.method << " " << route.pattern;
        ++checked;
    }
    EXPECT_GE(checked, 1);
}

TEST_F(RouteTable, PermissionRoutesAnswer403WithoutThePermission) {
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
    EXPECT_GE(checked, 1);
    const auto& held =
        *std::ranges::find_if(router_.routes(), [](const auto& r) { return r.pattern == "/api/test/held"; });
    EXPECT_EQ(send(held, with).status, 200);
}

}  // namespace
}  // namespace korvel
