/*
 * Runs the real server program once for the whole suite and checks its HTTP behaviour from
 * outside: sign-in, sessions, cross-origin rules, the web page and its files, body limits, and a
 * user's preferences and activity. The suite setup lays out a web root and a database in a
 * temporary directory and starts the process on them; the teardown stops it and expects a clean
 * exit. Most tests sign in for a fresh token, pass it as a bearer header and compare status,
 * headers and JSON. Since the service and its data are shared, anything a test stores stays for
 * the tests after it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/demo_service.h"
#include "support/http_client.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace korvel::testing {
namespace {

constexpr const char* kWebOrigin = "http://localhost:1422";

// One service with the demo organisation and a web root, shared by the tests of this suite.
class ServiceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Everything the process is pointed at is created before it starts, and the password is
        // made first because it is one of the arguments.
        dir_ = std::make_unique<TempDir>();
        dir_->write("dist/index.html", "<!doctype html><title>Korvel</title>");
        dir_->write("dist/assets/app-1a2b.js", "console.log('korvel')");
        // Lies beside dist and so outside the web root. Its text is what the path tests search for
        // in the answers.
        dir_->write("secret.txt", "do not serve me");
        // A link inside the web root that leads back to its parent: /escape/secret.txt names the
        // file above without any dots in the path.
        std::filesystem::create_directory_symlink(dir_->path(), dir_->path() / "dist" / "escape");
        password_ = random_password();
        server_ = std::make_unique<ServerProcess>(std::vector<std::string>{
            "--listen", "127.0.0.1:0", "--database", (dir_->path() / "k.db").string(), "--seed", "demo",
            "--demo-password", password_, "--web-root", (dir_->path() / "dist").string(), "--allow-origin",
            kWebOrigin});
    }

    static void TearDownTestSuite() {
        // stop() comes first and its exit code is checked. Only then is the directory with the
        // open database removed.
        EXPECT_EQ(server_->stop(), 0) << "SIGTERM must stop the service cleanly";
        server_.reset();
        dir_.reset();
    }

    static HttpResult send(std::string_view method, std::string_view target, std::string_view body = {},
                           const Headers& headers = {}) {
        return http_request(server_->base_url(), method, target, body, headers);
    }

    // The headers are taken by value, so adding the content type leaves the caller's set as it
    // was.
    static HttpResult login(const std::string& username, const std::string& password, Headers headers = {}) {
        headers.emplace("Content-Type", "application/json");
        return send("POST", "/api/membership/auth/login",
                    nlohmann::json{{"username", username}, {"password", password}}.dump(), headers);
    }

    // Signs in anew at each call. The check is EXPECT because gtest's ASSERT macros cannot be used
    // in a function that returns a value; after a failed sign-in, at() throws on the absent data
    // and ends the test.
    static std::string token_of(const std::string& username) {
        auto result = login(username, password_);
        EXPECT_EQ(result.status, 200) << result.body;
        return result.json().at("data").at("access_token").get<std::string>();
    }

    static Headers bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

    // Throws when the body is not JSON or has no error text, so using it also checks the shape of
    // the answer.
    static std::string error_of(const HttpResult& result) {
        return result.json().at("error").get<std::string>();
    }

    static inline std::unique_ptr<TempDir> dir_;
    static inline std::unique_ptr<ServerProcess> server_;
    static inline std::string password_;
};

TEST_F(ServiceTest, LoginAnswersABearerSessionAndIgnoresAStaleToken) {
    // A client may still send its old token when it signs in again; that must not turn a correct
    // password into a 401.
    auto result = login(kBruno, password_, bearer("stale-token-from-an-old-session"));
    ASSERT_EQ(result.status, 200) << result.body;
    auto json = result.json();
    EXPECT_EQ(json.at("success"), true);
    const auto& data = json.at("data");
    EXPECT_EQ(data.at("token_type"), "Bearer");
    // Seven days in seconds, 604800.
    EXPECT_EQ(data.at("expires_in"), 7 * 24 * 3600);
    EXPECT_EQ(data.at("access_token").get<std::string>().size(), 43u);
    EXPECT_EQ(data.at("user").at("email"), kBruno);
    EXPECT_EQ(data.at("user").at("name"), "Bruno Costa");
    EXPECT_TRUE(data.at("user").at("id").is_string());
}

TEST_F(ServiceTest, LoginAcceptsTheAddressInAnyCaseWithSpaces) {
    EXPECT_EQ(login("  Bruno.COSTA@demo.korvel.test ", password_).status, 200);
}

TEST_F(ServiceTest, LoginFailures) {
    struct Case {
        std::string name;
        std::string body;
        int status;
        std::string error;
    };
    // One text serves both a wrong password and an unknown address, so the answer does not tell
    // which accounts exist.
    const std::string wrong = "E-mail ou senha inválidos.";
    const std::string missing = "Informe e-mail e senha.";
    // Valid JSON of the wrong shape, such as an array or a number as password, counts as missing
    // details, and so does an empty body. Only text that cannot be parsed gets its own message.
    // The service limits failed sign-ins and is shared, so think twice before adding many wrong
    // guesses at one account.
    const std::vector<Case> cases = {
        {"wrong password", nlohmann::json{{"username", kBruno}, {"password", password_ + "x"}}.dump(), 401,
         wrong},
        {"unknown e-mail",
         nlohmann::json{{"username", "nobody@demo.korvel.test"}, {"password", password_}}.dump(), 401, wrong},
        {"no password", nlohmann::json{{"username", kBruno}}.dump(), 400, missing},
        {"empty password", nlohmann::json{{"username", kBruno}, {"password", ""}}.dump(), 400, missing},
        {"blank username", nlohmann::json{{"username", "  "}, {"password", password_}}.dump(), 400, missing},
        {"number as password", nlohmann::json{{"username", kBruno}, {"password", 123}}.dump(), 400, missing},
        {"no body", "", 400, missing},
        {"array body", "[]", 400, missing},
        {"malformed JSON", "{\"username\": ", 400, "Corpo da requisição inválido."},
    };
    for (const auto& [name, body, status, error] : cases) {
        auto result =
            send("POST", "/api/membership/auth/login", body, {{"Content-Type", "application/json"}});
        EXPECT_EQ(result.status, status) << name;
        EXPECT_EQ(error_of(result), error) << name;
    }
}

TEST_F(ServiceTest, MeWithAGoodTokenIsTheSignedInUser) {
    auto result = send("GET", "/api/korvel/me", {}, bearer(token_of(kBruno)));
    ASSERT_EQ(result.status, 200) << result.body;
    auto me = result.json();
    EXPECT_EQ(me.at("name"), "Bruno Costa");
    EXPECT_EQ(me.at("email"), kBruno);
    EXPECT_EQ(me.at("initials"), "BC");
    EXPECT_FALSE(me.at("id").get<std::string>().empty());
    // The id must be a string of digits. An empty string would pass this search as well, which is
    // why it is ruled out just before.
    EXPECT_EQ(me.at("id").get<std::string>().find_first_not_of("0123456789"), std::string::npos);
    // These members must be strings even when there is nothing to say, so clients need not handle
    // null or a missing member.
    for (const char* member : {"presence", "statusText", "role", "department", "phone", "company"}) {
        EXPECT_TRUE(me.at(member).is_string()) << member;
    }
    EXPECT_TRUE(me.at("permissions").is_array());
    EXPECT_TRUE(me.at("roles").is_array());
    // Without a picture the member is left out. The suite shares its users, so a test that uploads
    // one for this account would break this check.
    EXPECT_FALSE(me.contains("avatar"));
}

TEST_F(ServiceTest, MeOfTheAdministratorHasTheAdminRole) {
    auto me = send("GET", "/api/korvel/me", {}, bearer(token_of("admin@demo.korvel.test"))).json();
    EXPECT_EQ(me.at("name"), "Ana Administradora");
    // The whole array is compared, so an additional role would fail as well.
    EXPECT_EQ(me.at("roles"), nlohmann::json::array({"admin"}));
    EXPECT_EQ(me.at("permissions").size(), 10u) << "every key, the accounts administration's among them";
}

TEST_F(ServiceTest, MeWithoutAValidSessionIs401) {
    const std::string real = token_of(kBruno);
    // In order: no header, an unknown token, the real token with its last character changed, the
    // real token under another scheme, and the real token with no scheme. The changed character is
    // B if it was A and A otherwise, so it differs in every case.
    const std::vector<Headers> cases = {
        {},
        bearer("forged-token"),
        bearer(real.substr(0, real.size() - 1) + (real.back() == 'A' ? "B" : "A")),
        {{"Authorization", "Basic " + real}},
        {{"Authorization", real}},
    };
    for (const auto& headers : cases) {
        auto result = send("GET", "/api/korvel/me", {}, headers);
        EXPECT_EQ(result.status, 401) << (headers.empty() ? "no header" : headers.begin()->second);
        EXPECT_EQ(error_of(result), "Sessão expirada. Entre novamente.");
    }
}

// The session is checked before the path is looked up, so a caller without one cannot find out
// which paths exist.
TEST_F(ServiceTest, UnknownPathIs401WithoutASessionAnd404WithOne) {
    auto anonymous = send("GET", "/api/korvel/nothing-here");
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(error_of(anonymous), "Sessão expirada. Entre novamente.");

    auto signed_in = send("GET", "/api/korvel/nothing-here", {}, bearer(token_of(kBruno)));
    EXPECT_EQ(signed_in.status, 404);
    EXPECT_EQ(error_of(signed_in), "Recurso não encontrado.");
}

TEST_F(ServiceTest, ErrorAnswersCarryCorsHeadersForAdmittedOrigins) {
    // Errors need these headers too: without them a browser keeps the answer from the page, which
    // then could not tell an expired session from a network failure. Vary keeps caches from giving
    // one origin's answer to another.
    for (const char* origin : {"app://ui", kWebOrigin}) {
        auto result = send("GET", "/api/korvel/me", {}, {{"Origin", origin}});
        EXPECT_EQ(result.status, 401);
        EXPECT_EQ(result.header("access-control-allow-origin"), origin);
        EXPECT_EQ(result.header("access-control-allow-credentials"), "true");
        EXPECT_EQ(result.header("vary"), "Origin");
    }
    auto foreign = send("GET", "/api/korvel/me", {}, {{"Origin", "http://evil.test"}});
    // The helper is expected to give an empty string for a header that is not there, so this means
    // no permission was sent.
    EXPECT_EQ(foreign.header("access-control-allow-origin"), "");
}

TEST_F(ServiceTest, PreflightAllowedAndRefused) {
    // Browsers send the preflight without credentials, so it must be answered before the session
    // check. The path does not have to exist either.
    auto allowed = send("OPTIONS", "/api/korvel/anything", {},
                        {{"Origin", "app://ui"},
                         {"Access-Control-Request-Method", "POST"},
                         {"Access-Control-Request-Headers", "authorization, content-type"}});
    EXPECT_EQ(allowed.status, 204);
    EXPECT_EQ(allowed.header("access-control-allow-origin"), "app://ui");
    EXPECT_EQ(allowed.header("access-control-allow-methods"), "GET, POST, PUT, DELETE, OPTIONS");
    EXPECT_EQ(allowed.header("access-control-allow-headers"), "authorization, content-type");
    EXPECT_EQ(allowed.header("access-control-max-age"), "600");

    // A refused origin gets 403 and a readable error, but no header that would admit it.
    auto refused = send("OPTIONS", "/api/korvel/me", {},
                        {{"Origin", "http://evil.test"}, {"Access-Control-Request-Method", "GET"}});
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.header("access-control-allow-origin"), "");
    EXPECT_EQ(error_of(refused), "Origem não permitida.");
}

TEST_F(ServiceTest, ServesTheWebUiWithItsCachingRules) {
    // The page keeps one address across releases, so browsers must ask again each time. The script
    // has a name that changes with its content and can be kept for good.
    auto index = send("GET", "/");
    EXPECT_EQ(index.status, 200);
    EXPECT_EQ(index.body, "<!doctype html><title>Korvel</title>");
    EXPECT_EQ(index.header("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(index.header("cache-control"), "no-cache");

    auto script = send("GET", "/assets/app-1a2b.js");
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(script.header("content-type"), "text/javascript; charset=utf-8");
    // Only the word that matters is looked for, so the lifetime beside it may change without
    // breaking the test.
    EXPECT_NE(script.header("cache-control").find("immutable"), std::string::npos);

    // HEAD must announce the length that GET delivers while sending no body.
    auto head = send("HEAD", "/assets/app-1a2b.js");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("content-length"), std::to_string(script.body.size()));
    EXPECT_TRUE(head.body.empty());
}

TEST_F(ServiceTest, AScreenAddressIsAnsweredWithThePageAndAMissingFileIsNot) {
    // These addresses exist only inside the web application, so a reload or a shared link must
    // bring back the page, which then shows the right screen.
    for (const char* screen : {"/conversas/42", "/configuracoes", "/formandos/7/parcelas"}) {
        auto page = send("GET", screen);
        EXPECT_EQ(page.status, 200) << screen;
        EXPECT_EQ(page.body, "<!doctype html><title>Korvel</title>") << screen;
    }
    // Answering a missing script with the page would make the browser try to run HTML as code.
    // Paths under /api keep their own errors and do not fall back to the page either.
    EXPECT_NE(send("GET", "/assets/missing-1a2b.js").status, 200);
    EXPECT_EQ(send("GET", "/api/korvel/no-such-screen").status, 401);
}

TEST_F(ServiceTest, PathsOutOfTheWebRootAreRefused) {
    // The forms are plain dots, encoded dots, encoded slashes, both encoded, the link inside the
    // root, and dots after a real directory. The exact status is left open; what counts is that it
    // is not 200 and that the file's text does not appear.
    for (const char* target :
         {"/../secret.txt", "/%2e%2e/secret.txt", "/assets/..%2f..%2fsecret.txt", "/%2e%2e%2fsecret.txt",
          "/escape/secret.txt", "/assets/%2e%2e/%2e%2e/secret.txt"}) {
        auto result = send("GET", target);
        EXPECT_NE(result.status, 200) << target;
        EXPECT_EQ(result.body.find("do not serve me"), std::string::npos) << target;
    }
}

TEST_F(ServiceTest, JsonBodiesMustSayTheyAreJson) {
    const auto body = nlohmann::json{{"username", kBruno}, {"password", password_}}.dump();
    // The body holds correct credentials each time, so the content type alone decides. These types
    // are ones a browser form can send to another site without a preflight.
    for (const auto& headers : std::vector<Headers>{
             {}, {{"Content-Type", "text/plain"}}, {{"Content-Type", "application/x-www-form-urlencoded"}}}) {
        auto result = send("POST", "/api/membership/auth/login", body, headers);
        EXPECT_EQ(result.status, 415) << result.body;
        EXPECT_EQ(error_of(result), "O corpo da requisição deve ser JSON (application/json).");
    }
    // The type is compared without regard to case, and a charset after it is accepted.
    EXPECT_EQ(send("POST", "/api/membership/auth/login", body,
                   {{"Content-Type", "Application/JSON; charset=utf-8"}})
                  .status,
              200);
}

TEST_F(ServiceTest, KeepsTheConnectionAliveAcrossRequests) {
    // One connection object carries all three requests; the sign-in for the token goes through a
    // separate call. If an answer were not framed properly, the next one on the connection would
    // be misread.
    HttpConnection connection(server_->base_url());
    const std::string token = token_of(kBruno);
    for (int i = 0; i < 3; ++i) {
        auto result = connection.send("GET", "/api/korvel/me", {}, bearer(token));
        EXPECT_EQ(result.status, 200);
    }
}

TEST_F(ServiceTest, OversizedBodyIsRefusedWith413) {
    // Two mebibytes of spaces with no content type: the answer is 413 and not 415, so the size is
    // judged first. The origin header must be there even on this early refusal.
    auto result = send("POST", "/api/membership/auth/login", std::string(2 * 1024 * 1024, ' '),
                       {{"Origin", "app://ui"}});
    EXPECT_EQ(result.status, 413);
    EXPECT_EQ(result.header("access-control-allow-origin"), "app://ui");
}

TEST_F(ServiceTest, PreferencesFollowTheirOwnerWithEveryMemberKept) {
    const auto bruno = bearer(token_of(kBruno));
    auto juliana = bearer(token_of("juliana.souza@demo.korvel.test"));
    // Expects that nothing was saved for this user before, so no other test of the suite may store
    // preferences for the same account.
    EXPECT_EQ(send("GET", "/api/korvel/preferences", {}, bruno).json(), nlohmann::json::object());

    // The last member is one the service has no reason to know. It must come back unchanged, so
    // that a newer client's settings survive.
    const nlohmann::json preferences{{"sections", {{{"id", "s-1"}, {"name", "Clientes"}}}},
                                     {"assignments", {{"12", "s-1"}}},
                                     {"hiddenModules", {"whiteboard"}},
                                     {"somethingNewer", {{"kept", true}}}};
    auto json_bruno = bruno;
    json_bruno.emplace("Content-Type", "application/json");
    EXPECT_EQ(send("POST", "/api/korvel/preferences", preferences.dump(), json_bruno).status, 204);
    EXPECT_EQ(send("GET", "/api/korvel/preferences", {}, bruno).json(), preferences);
    EXPECT_EQ(send("GET", "/api/korvel/preferences", {}, juliana).json(), nlohmann::json::object())
        << "each person has their own";

    // Each is valid JSON but not an object, and preferences must be an object.
    for (const std::string body : {"[1, 2]", "\"texto\"", "null"}) {
        const auto refused = send("POST", "/api/korvel/preferences", body, json_bruno);
        EXPECT_EQ(refused.status, 400) << body;
    }
    // Each of the 30,000 entries takes about 15 bytes with quotes and comma, so the text is around
    // 450,000 bytes. That is far less than the oversized body of the earlier test and is still too
    // much for preferences.
    const auto huge = nlohmann::json{{"hidden", std::vector<std::string>(30000, "conversa-123")}}.dump();
    EXPECT_EQ(send("POST", "/api/korvel/preferences", huge, json_bruno).status, 413);
    EXPECT_EQ(send("GET", "/api/korvel/preferences", {}, bruno).json(), preferences)
        << "refusals changed nothing";
    EXPECT_EQ(send("GET", "/api/korvel/preferences").status, 401);
}

TEST_F(ServiceTest, TheActivityFeedIsOwnAndCanBeMarkedRead) {
    const auto bruno = bearer(token_of(kBruno));
    const auto feed = send("GET", "/api/korvel/activity", {}, bruno);
    ASSERT_EQ(feed.status, 200);
    EXPECT_TRUE(feed.json().is_array());
    // Needs neither a body nor a content type; the rule that bodies must be JSON does not get in
    // the way of a request without one.
    EXPECT_EQ(send("POST", "/api/korvel/activity/read-all", {}, bruno).status, 204);
    EXPECT_EQ(send("GET", "/api/korvel/activity").status, 401);
}

}  // namespace
}  // namespace korvel::testing
