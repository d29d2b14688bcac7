/*
 * Signs in to a real server process whose sessions last three seconds, then calls an authenticated
 * route with the same bearer token, first to see it work and then repeatedly until it stops
 * answering 200.
 */
#include <gtest/gtest.h>

#include <thread>

#include "support/eventually.h"
#include "support/http_client.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace korvel::testing {
namespace {

TEST(SessionExpiry, ATokenStopsWorkingWhenItsSessionEnds) {
    TempDir dir;
    const auto password = random_password();
    ServerProcess server({"--listen", "127.0.0.1:0", "--database", (dir.path() / "k.db").string(), "--seed",
                          "demo", "--demo-password", password, "--session-ttl", "3"});
    auto login = http_request(
        server.base_url(), "POST", "/api/membership/auth/login",
        nlohmann::json{{"username", "bruno.costa@demo.korvel.test"}, {"password", password}}.dump(),
        {{"Content-Type", "application/json"}});
    ASSERT_EQ(login.status, 200);
    EXPECT_EQ(login.json().at("data").at("expires_in"), 3);
    const Headers auth{
        {"Authorization", "Bearer " + login.json().at("data").at("access_token").get<std::string>()}};

    EXPECT_EQ(http_request(server.base_url(), "GET", "/api/korvel/me", {}, auth).status, 200);
    // Declared outside the lambda so that the last polled answer is still there for the checks
    // below. Any status but 200 ends the polling, so the 401 has to be asserted on its own.
    HttpResult expired;
    EXPECT_TRUE(eventually([&] {
        expired = http_request(server.base_url(), "GET", "/api/korvel/me", {}, auth);
        return expired.status != 200;
    }));
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.json().at("error"), "Sessão expirada. Entre novamente.");
}

}  // namespace
}  // namespace korvel::testing
