// Requests an attacker would send, each against the real program: the answer, and that the service keeps
// serving everyone else afterwards.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "support/demo_service.h"
#include "support/http_client.h"
#include "support/raw_connection.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace korvel::testing {
namespace {

using namespace std::chrono_literals;

// The login route answers 415 to a body without this type, so the sign-in helper sends it with
// each attempt.
const Headers kJson{{"Content-Type", "application/json"}};

// Port 0 lets the system pick a free port, so services of several tests can run side by side; the
// address in use is then read from base_url(). The caller supplies the password because it needs
// the same one to sign in.
std::vector<std::string> demo_args(const TempDir& dir, const std::string& password) {
    return {"--listen", "127.0.0.1:0", "--database",      (dir.path() / "k.db").string(),
            "--seed",   "demo",        "--demo-password", password};
}

// Without a line break, find gives npos and substr returns the whole text, so a cut or empty
// answer still shows as it came.
std::string status_line(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa". Pass a needle that is not empty, since an empty one matches at every position.
std::size_t count_of(const std::string& text, std::string_view needle) {
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

HttpResult sign_in(const std::string& base_url, const std::string& username, const std::string& password) {
    return http_request(base_url, "POST", "/api/membership/auth/login",
                        nlohmann::json{{"username", username}, {"password", password}}.dump(), kJson);
}

// The service still answers a plain request.
void expect_serving(const ServerProcess& server) {
    // A 401 is the healthy answer here: no token is sent, and getting it shows that the request
    // was accepted, parsed and checked for a session.
    EXPECT_EQ(http_request(server.base_url(), "GET", "/api/korvel/me").status, 401);
}

// All tests of this suite use one running service, so each ends or starts by relying on the state
// the previous one left. Tests that use up sign-in attempts start their own service instead.
class HostileInput : public ::testing::Test {
  protected:
    // The directory and the password must exist before the process starts, because its arguments
    // are built from both.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        password_ = random_password();
        server_ = std::make_unique<ServerProcess>(demo_args(*dir_, password_));
    }
    static void TearDownTestSuite() {
        // The process is stopped and released before the directory, since its database file lives
        // there.
        EXPECT_EQ(server_->stop(), 0);
        server_.reset();
        dir_.reset();
    }

    static inline std::unique_ptr<TempDir> dir_;
    static inline std::unique_ptr<ServerProcess> server_;
    static inline std::string password_;
};

TEST_F(HostileInput, ChunkedTrailersAreBoundedLikeHeaders) {
    // With 100 bytes the request completes and fails only for its content, giving 400. From 17,000
    // bytes on, the trailer itself is too large and the answer is 431.
    for (const std::size_t size : {100u, 17'000u, 65'534u, 200'000u}) {
        RawConnection connection(server_->base_url());
        // A route that reads bodies without a session: a signed-in one would refuse from the head alone.
        connection.send(
            "POST /api/membership/auth/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: "
            "application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
            "1\r\na\r\n0\r\nX-T: ");
        // The one chunk already sent holds just the letter a, which is not JSON. That is why a
        // request whose trailer is accepted still ends in 400 rather than in a sign-in.
        connection.send(std::string(size, 'v'));
        connection.send("\r\n\r\n");
        const auto answer = connection.read();
        EXPECT_TRUE(answer.starts_with(size < 17'000 ? "HTTP/1.1 400" : "HTTP/1.1 431"))
            << size << ": " << status_line(answer);
    }
    expect_serving(*server_);
}

TEST_F(HostileInput, ABodyOfUnknownLengthIsRefusedAndTheConnectionClosed) {
    // The third value contains a line break, so it puts two Transfer-Encoding headers on the wire:
    // chunked first, then gzip.
    for (const std::string encoding : {"gzip", "chunked, gzip", "chunked\r\nTransfer-Encoding: gzip"}) {
        RawConnection connection(server_->base_url());
        // The bytes after the blank line look like a complete second request. If the service went
        // on reading them as one, a second status line would appear in the answer and the count
        // below would be 2.
        connection.send("POST /api/korvel/me HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: " + encoding +
                        "\r\n\r\nGET /api/korvel/me HTTP/1.1\r\nHost: x\r\n\r\n");
        const auto answer = connection.read();
        EXPECT_EQ(status_line(answer), "HTTP/1.1 400 Bad Request") << encoding;
        EXPECT_EQ(count_of(answer, "HTTP/1.1 "), 1u)
            << "the body must not be read as a request: " << encoding;
        EXPECT_TRUE(connection.closed()) << encoding;
    }
    expect_serving(*server_);
}

TEST_F(HostileInput, TheMeetingAddressIsNeverTakenFromTheHostHeader) {
    const auto token = sign_in(server_->base_url(), kBruno, password_).json()["data"]["access_token"];
    // The Host header names a foreign machine. The returned base must still be the address the
    // service listens on, because people would follow that link to the meeting.
    auto result = http_request(server_->base_url(), "POST", "/api/korvel/meet/room",
                               R"({"key":"agenda-77","title":"x"})",
                               {{"Content-Type", "application/json"},
                                {"Authorization", "Bearer " + token.get<std::string>()},
                                {"Host", "evil.example:8080"}});
    ASSERT_EQ(result.status, 200) << result.body;
    EXPECT_EQ(result.json()["base"], server_->base_url() + "/meet");
}

// Its own service: the attempt limits of one test must not reach the others.
TEST(SignInLimits, GuessesAtOneAccountAreStoppedAndTheLockOpensForOthers) {
    TempDir dir;
    const auto password = random_password();
    ServerProcess server(demo_args(dir, password));
    int first_refusal = 0;
    // The loop ends at the first refusal or after 30 attempts. If no refusal comes, first_refusal
    // stays 0 and the check for 11 fails.
    for (int attempt = 1; attempt <= 30 && first_refusal == 0; ++attempt) {
        const auto result = sign_in(server.base_url(), kBruno, "wrong-" + std::to_string(attempt));
        if (result.status == 429) {
            first_refusal = attempt;
            EXPECT_EQ(result.json()["error"],
                      "Muitas tentativas de entrada. Aguarde alguns minutos e tente novamente.");
        } else {
            EXPECT_EQ(result.status, 401);
        }
    }
    EXPECT_EQ(first_refusal, 11) << "ten guesses, then refusals";
    // Locked: even the right password is refused, without being checked.
    EXPECT_EQ(sign_in(server.base_url(), kBruno, password).status, 429);
    // A colleague signs in as usual.
    EXPECT_EQ(sign_in(server.base_url(), "camila.ferreira@demo.korvel.test", password).status, 200);
}

TEST(SignInLimits, OneAddressGuessingAtManyAccountsIsStopped) {
    TempDir dir;
    const auto password = random_password();
    ServerProcess server(demo_args(dir, password));
    int first_refusal = 0;
    int refused = 0;
    int let_through_since = 0;
    std::chrono::steady_clock::time_point first_refused_at;
    // Each attempt names a different address, so no single account collects more than one failure
    // and the limit per account cannot be what stops them. The loop ends after five refusals, or
    // after 80 attempts if they do not come.
    for (int attempt = 1; attempt <= 80 && refused < 5; ++attempt) {
        const auto result =
            sign_in(server.base_url(), "nobody" + std::to_string(attempt) + "@demo.korvel.test", password);
        if (result.status != 429) {
            // Counts attempts let through after the first refusal, which the check at the end
            // compares with the time that has passed.
            if (first_refusal != 0) ++let_through_since;
            continue;
        }
        ++refused;
        if (first_refusal == 0) {
            first_refusal = attempt;
            first_refused_at = std::chrono::steady_clock::now();
        }
    }
    // Thirty failures, then refusals; a slow machine may see an attempt drain back meanwhile, one every ten
    // seconds, and no more than that.
    EXPECT_GE(first_refusal, 31);
    EXPECT_EQ(refused, 5);
    // Dividing two durations drops the fraction: 25 seconds give 2, so at most 3 attempts may have
    // passed. The extra one covers a ten-second step already under way at the first refusal.
    const auto drained = (std::chrono::steady_clock::now() - first_refused_at) / std::chrono::seconds(10);
    EXPECT_LE(let_through_since, drained + 1);
}

TEST(SignInLimits, ACrowdOfSignInsWaitsOnItsOwnThreadsAndTheOverflowIs503) {
    TempDir dir;
    const auto password = random_password();
    auto args = demo_args(dir, password);
    // With room for 4 waiting sign-ins, the 24 started below must overflow the queue.
    args.insert(args.end(), {"--max-waiting-sign-ins", "4"});
    ServerProcess server(args);
    // Taken before the crowd starts, so the later read needs no sign-in of its own.
    const auto token = sign_in(server.base_url(), kBruno, password).json()["data"]["access_token"];

    std::vector<std::future<int>> crowd;
    for (int i = 0; i < 24; ++i) {
        // std::launch::async gives each sign-in its own thread. The index is captured by value
        // because the loop changes it, while server and password outlive the futures and can be
        // captured by reference.
        crowd.push_back(std::async(std::launch::async, [&server, &password, i] {
            return sign_in(server.base_url(), "person" + std::to_string(i) + "@demo.korvel.test", password)
                .status;
        }));
    }
    // Reading a session needs no password check: it is answered while the crowd still waits for its own.
    const auto me = http_request(server.base_url(), "GET", "/api/korvel/me", {},
                                 {{"Authorization", "Bearer " + token.get<std::string>()}});
    EXPECT_EQ(me.status, 200);
    int busy = 0;
    for (auto& answer : crowd) {
        const int status = answer.get();
        // The accounts do not exist, so a checked sign-in gives 401 and one without a place gives
        // 503. The crowd of 24 stays under the thirty failures allowed to one address; a larger
        // one could bring 429 as well.
        EXPECT_TRUE(status == 401 || status == 503) << status;
        if (status == 503) ++busy;
    }
    EXPECT_GT(busy, 0) << "more sign-ins than may wait are turned away";
}

TEST(AcceptFailures, OutOfFileDescriptorsTheServiceWaitsAndLogsOnce) {
    TempDir dir;
    const auto log = (dir.path() / "server.log").string();
    ServerProcess server({"--listen", "127.0.0.1:0", "--database", (dir.path() / "k.db").string()}, log);
    // The limit is lowered once the service is running. The 60 connections below then need more
    // descriptors than the 40 it may hold.
    server.limit_open_files(40);
    std::vector<std::unique_ptr<RawConnection>> crowd;
    for (int i = 0; i < 60; ++i) crowd.push_back(std::make_unique<RawConnection>(server.base_url()));
    // Leaves time for accepting to fail over and over, so that a message per failure would show up
    // as a high count in the log.
    std::this_thread::sleep_for(2s);

    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    const auto reports = count_of(text.str(), "accept failed");
    EXPECT_GE(reports, 1u);
    EXPECT_LE(reports, 2u) << text.str().substr(0, 2000);

    // Once connections go, the waiting ones are taken and the service serves again.
    crowd.clear();
    // Gives the service time to notice the closed connections and start accepting again before it
    // is asked.
    std::this_thread::sleep_for(1500ms);
    expect_serving(server);
}

}  // namespace
}  // namespace korvel::testing
