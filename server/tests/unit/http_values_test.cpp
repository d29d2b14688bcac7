/*
 * Tests the small parts of the HTTP layer on plain values, without a socket: error answers, path
 * and query, list parameters, routing, origins, JSON bodies, transfer codings, byte ranges and the
 * pause after a failed accept. Most tests walk a table of inputs, with the input as the label of a
 * failure. They share a handler that is never run and a helper that builds a request with an
 * Origin header. Many tables pin down the line between input that is ignored and input that is
 * refused.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "http/accept_backoff.h"
#include "http/cors.h"
#include "http/error_texts.h"
#include "http/file_response.h"
#include "http/json_body.h"
#include "http/message.h"
#include "http/query.h"
#include "http/request_framing.h"
#include "http/router.h"

namespace korvel::http {
namespace {

// Routes need a handler to be registered, but these tests only match them, so its body does not
// run.
boost::asio::awaitable<Response> unused_handler(RequestContext&) { co_return empty_response(204); }

TEST(ErrorResponse, IsJsonWithOnlyAnErrorMember) {
    auto response = error_response(401, texts::kSessionExpired);
    EXPECT_EQ(response.status, 401);
    EXPECT_EQ(response.header("content-type"), "application/json; charset=utf-8");
    // The whole object is compared, so a further member beside the error would fail.
    EXPECT_EQ(nlohmann::json::parse(response.body),
              (nlohmann::json{{"error", "Sessão expirada. Entre novamente."}}));
}

TEST(Request, PathAndQuerySplitAtTheFirstQuestionMark) {
    Request request{.method = "GET",
                    .target = "/api/x?a=1?b",
                    .headers = {{"X-One", "1"}},
                    .body = {},
                    .spooled = {},
                    .peer = {},
                    .local = {}};
    EXPECT_EQ(request.path(), "/api/x");
    // Only the first question mark splits; the second stays in the query as an ordinary character.
    EXPECT_EQ(request.query(), "a=1?b");
    // The header was stored as "X-One" and is found in lower case, as header names ignore case.
    EXPECT_EQ(request.header("x-one"), "1");
    const Request bare{
        .method = "GET", .target = "/a", .headers = {}, .body = {}, .spooled = {}, .peer = {}, .local = {}};
    EXPECT_EQ(bare.query(), "");
}

TEST(ListingQuery, LimitIsTheDefaultANumberCutAtTheMaximumOrRefused) {
    // The value is checked for refused input too: it stays at the default of 30.
    struct Case {
        std::string query;
        std::size_t value;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"", 30, false},
        {"before=7", 30, false},
        {"limit", 30, false},
        {"limit=", 30, false},
        {"limit=0", 30, false},
        {"limit=000", 30, false},
        {"limit=1", 1, false},
        {"limit=25", 25, false},
        {"limit=007", 7, false},
        {"limit=%32%35", 25, false},
        {"limit=100", 100, false},
        {"limit=101", 100, false},
        {"limit=18446744073709551615", 100, false},
        {"limit=99999999999999999999999999999", 100, false},
        {"limit=-1", 30, true},
        {"limit=-0", 30, true},
        {"limit=+5", 30, true},
        {"limit=abc", 30, true},
        {"limit=5abc", 30, true},
        {"limit=5.5", 30, true},
        {"limit=%205", 30, true},
        {"limit=0x10", 30, true},
        {"limit=5&limit=abc", 5, false},  // the first one counts
    };
    for (const auto& c : cases) {
        // The default is 30 and the maximum 100. Zero counts as not given, "%32%35" is decoded to
        // 25, and a number too long for 64 bits is cut to 100 like any other large one. A sign, a
        // space or a letter is refused, even in "-0".
        const auto limit = read_limit(c.query, 30, 100);
        EXPECT_EQ(limit.value, c.value) << c.query;
        EXPECT_EQ(limit.error, c.refused ? std::optional(texts::kInvalidLimit) : std::nullopt) << c.query;
    }
}

// Stricter than the limit: a zero or a leading zero is refused here, so "042" is an error where
// "limit=007" gives 7. An empty or missing value means none. An id of 18 digits passes, and one of
// 19 is refused although it would still fit in 64 bits.
TEST(ListingQuery, BeforeIsNoneOrAnIdOrRefused) {
    struct Case {
        std::string query;
        std::optional<std::int64_t> value;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"", std::nullopt, false},
        {"limit=5", std::nullopt, false},
        {"before=", std::nullopt, false},
        {"before", std::nullopt, false},
        {"before=1", 1, false},
        {"before=123456789012345678", 123456789012345678, false},
        {"limit=5&before=42", 42, false},
        {"before=0", std::nullopt, true},
        {"before=-3", std::nullopt, true},
        {"before=042", std::nullopt, true},
        {"before=abc", std::nullopt, true},
        {"before=4%202", std::nullopt, true},
        {"before=1234567890123456789", std::nullopt, true},  // past any id, and near the 64-bit end
    };
    for (const auto& c : cases) {
        const auto before = read_before(c.query);
        EXPECT_EQ(before.value, c.value) << c.query;
        EXPECT_EQ(before.error, c.refused ? std::optional(texts::kInvalidId) : std::nullopt) << c.query;
    }
}

TEST(Router, MatchesMethodAndPatternWithCaptures) {
    Router router;
    router.add({"GET", "/api/korvel/me", Access::signed_in(), unused_handler});
    router.add({"GET", "/api/korvel/channels/{channelId}/messages", Access::signed_in(), unused_handler});
    router.add({"POST", "/api/membership/auth/login", Access::anyone(), unused_handler});

    auto messages = router.match("GET", "/api/korvel/channels/c-12/messages");
    ASSERT_NE(messages.route, nullptr);
    // The capture is keyed by the name between the braces and holds the text of that one segment.
    EXPECT_EQ(messages.params.at("channelId"), "c-12");

    auto login = router.match("POST", "/api/membership/auth/login");
    ASSERT_NE(login.route, nullptr);
    EXPECT_EQ(login.route->access.kind, Access::Kind::Public);

    auto wrong_method = router.match("POST", "/api/korvel/me");
    EXPECT_EQ(wrong_method.route, nullptr);
    // No route matches, yet the path is known under another method, which lets a caller tell a
    // wrong method from an unknown path.
    EXPECT_TRUE(wrong_method.path_known);

    // A longer path, a mere prefix, an empty capture and the root: none may match, and none counts
    // as a known path.
    for (const char* path : {"/api/korvel/me/extra", "/api/korvel", "/api/korvel/channels//messages", "/"}) {
        auto unknown = router.match("GET", path);
        EXPECT_EQ(unknown.route, nullptr) << path;
        EXPECT_FALSE(unknown.path_known) << path;
    }
}

TEST(Router, TypedIdsAreReadFromThePathOrMarkTheMatchBad) {
    Router router;
    router.add(
        {"GET", "/api/korvel/teams/{team:int}/members/{person:int}", Access::signed_in(), unused_handler});
    // A team of none means that the id is bad. The person is 7 in each path, so only the team
    // decides the outcome.
    const struct {
        std::string_view path;
        std::optional<std::int64_t> team;
    } cases[] = {
        {"/api/korvel/teams/42/members/7", 42},
        {"/api/korvel/teams/999999999999999999/members/7", 999999999999999999},
        {"/api/korvel/teams/0/members/7", std::nullopt},
        {"/api/korvel/teams/-3/members/7", std::nullopt},
        {"/api/korvel/teams/007/members/7", std::nullopt},
        {"/api/korvel/teams/4a/members/7", std::nullopt},
        {"/api/korvel/teams/9223372036854775807/members/7", std::nullopt},  // past the longest id
        {"/api/korvel/teams/99999999999999999999/members/7", std::nullopt},
    };
    for (const auto& [path, team] : cases) {
        const auto match = router.match("GET", path);
        ASSERT_NE(match.route, nullptr) << path;  // a bad id is still this route: it answers 400, not 404
        // Eighteen nines still pass. Zero, a sign, a leading zero, a letter or a longer number
        // mark the match as bad.
        EXPECT_EQ(match.bad_id, !team) << path;
        if (team) {
            // The numbers are looked at only for a good match.
            EXPECT_EQ(match.ids.at("team"), *team) << path;
            EXPECT_EQ(match.ids.at("person"), 7) << path;
        }
        // The text of the segment is kept even when the id is bad. "/api/korvel/teams/" is 18
        // characters long, so for team 42 "/members" is found at 20 and the slice is the 2
        // characters between.
        EXPECT_EQ(match.params.at("team"), path.substr(18, path.find("/members") - 18)) << path;
    }
}

TEST(Router, RefusesARouteWhoseGuardCannotRun) {
    // A guard that returns no response lets the request through.
    const auto pass = [](GuardInput&) -> std::optional<Response> { return std::nullopt; };
    // Builds a guard that names the ids it reads, so a route can be checked against its pattern
    // when it is added.
    const auto reading = [&pass](std::vector<std::string> ids) {
        return Guard{"test_guard", std::move(ids), pass};
    };
    const struct {
        std::string pattern;
        Access access;
    } refused[] = {
        {"/api/x/{id}", Access::signed_in().guarded(reading({"id"}))},              // the id is not typed
        {"/api/x/{other:int}", Access::signed_in().guarded(reading({"id"}))},       // not in the pattern
        {"/api/x/{id:int}", Access::anyone().guarded(reading({"id"}))},             // no caller to check
        {"/api/x/{id:int}", Access::signed_in().guarded(Guard{"", {"id"}, pass})},  // no name
        {"/api/x/{id:int}", Access::signed_in().guarded(Guard{"test_guard", {"id"}, {}})},  // no check
        {"/api/x/{id:int}/y/{id:int}", Access::signed_in()},  // the same name twice
    };
    // A new router for each case, so that no route from an earlier one can be the reason for the
    // refusal.
    for (const auto& [pattern, access] : refused) {
        Router router;
        // Refused while routes are being registered, so a guard that could not run is found before
        // any request arrives.
        EXPECT_THROW(router.add({"GET", pattern, access, unused_handler}), std::invalid_argument) << pattern;
    }
    Router router;
    // With a typed id, a signed-in caller, a name and a check, the same kind of guard is accepted.
    EXPECT_NO_THROW(
        router.add({"GET", "/api/x/{id:int}", Access::signed_in().guarded(reading({"id"})), unused_handler}));
}

// Adds the Origin after any extra headers; the other fields stay empty.
Request from_origin(std::string method, std::string origin, HeaderList extra = {}) {
    extra.emplace_back("Origin", std::move(origin));
    return Request{.method = std::move(method),
                   .target = "/api/korvel/me",
                   .headers = std::move(extra),
                   .body = {},
                   .spooled = {},
                   .peer = {},
                   .local = {}};
}

TEST(Cors, AdmittedOriginsAreEchoedOnAnyAnswer) {
    CorsPolicy cors({"http://localhost:1422"});
    for (const char* origin : {"app://ui", "http://localhost:1422"}) {
        auto response = error_response(500, texts::kInternalError);
        // Tried on an error answer, because a browser hides an answer without these headers from
        // the page, and the page could not read the error.
        cors.decorate(from_origin("GET", origin), response);
        EXPECT_EQ(response.header("Access-Control-Allow-Origin"), origin);
        EXPECT_EQ(response.header("Access-Control-Allow-Credentials"), "true");
        // The answer depends on who asked, so a cache must not hand it to another origin.
        EXPECT_EQ(response.header("Vary"), "Origin");
    }
    for (const char* origin : {"http://evil.test", "null", "app://ui.evil", ""}) {
        auto response = empty_response(204);
        cors.decorate(from_origin("GET", origin), response);
        EXPECT_FALSE(response.header("Access-Control-Allow-Origin")) << origin;
    }
}

TEST(Cors, PreflightAnswersAdmittedOriginsAndRefusesOthers) {
    CorsPolicy cors({});
    auto plain = cors.preflight(from_origin("OPTIONS", "app://ui"));
    EXPECT_EQ(plain.status, 204);
    EXPECT_EQ(plain.header("Access-Control-Allow-Methods"), "GET, POST, PUT, DELETE, OPTIONS");
    EXPECT_EQ(plain.header("Access-Control-Allow-Headers"), "Authorization, Content-Type");
    // In seconds, so a browser may keep the preflight's answer for ten minutes.
    EXPECT_EQ(plain.header("Access-Control-Max-Age"), "600");

    auto asked =
        cors.preflight(from_origin("OPTIONS", "app://ui", {{"Access-Control-Request-Headers", "x-a, x-b"}}));
    // When the browser names the headers it wants, that list is sent back in place of the default
    // one.
    EXPECT_EQ(asked.header("Access-Control-Allow-Headers"), "x-a, x-b");

    auto refused = cors.preflight(from_origin("OPTIONS", "http://evil.test"));
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(nlohmann::json::parse(refused.body).at("error"), texts::kOriginNotAllowed);
    auto anonymous = cors.preflight(Request{.method = "OPTIONS",
                                            .target = "/",
                                            .headers = {},
                                            .body = {},
                                            .spooled = {},
                                            .peer = {},
                                            .local = {}});
    // A preflight without an Origin is refused like one from an unknown origin.
    EXPECT_EQ(anonymous.status, 403);
}

}  // namespace
// The reader remembers the first problem and goes on, so a handler can read all its members and
// ask once at the end. A required text must be a string that is not empty. An optional one may be
// absent or null, but a number in its place is a problem.
TEST(BodyReader, TheFirstMissingOrMistypedMemberIsTheProblem) {
    struct Case {
        nlohmann::json body;
        std::optional<std::string> problem;
    };
    const std::vector<Case> cases = {
        {{{"name", "Ana"}, {"title", "x"}}, std::nullopt},
        {{{"name", "Ana"}, {"title", nullptr}}, std::nullopt},
        {{{"name", "Ana"}}, std::nullopt},
        {{{"title", "x"}}, "Campo ausente ou inválido: name."},
        {{{"name", ""}}, "Campo ausente ou inválido: name."},
        {{{"name", 7}}, "Campo ausente ou inválido: name."},
        {{{"name", "Ana"}, {"title", 7}}, "Campo ausente ou inválido: title."},
        {nlohmann::json::array({"name"}), "Campo ausente ou inválido: name."},
        {nullptr, "Campo ausente ou inválido: name."},
    };
    for (const auto& [body, problem] : cases) {
        // A body that is an array or null is no special case: its first required member counts as
        // missing.
        BodyReader reader(body);
        (void)reader.text("name");
        (void)reader.optional_text("title");
        EXPECT_EQ(reader.problem(), problem) << body.dump();
    }
    const nlohmann::json mistyped = {{"name", 1}};
    BodyReader own(mistyped);
    (void)own.text("name", "Informe o nome.");
    // The reader already holds the message given for "name", so this one must be ignored.
    own.fail("later problems do not replace the first");
    EXPECT_EQ(own.problem(), "Informe o nome.");
}

TEST(Cors, SocketOriginsAreTheAdmittedOnesTheServicesOwnOrNone) {
    const CorsPolicy cors({"http://localhost:1422"});
    struct Case {
        std::optional<std::string_view> origin;
        std::optional<std::string_view> host;
        bool admitted;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "127.0.0.1:8080", true},              // not a browser
        {"app://ui", "127.0.0.1:8080", true},                // the desktop host
        {"http://localhost:1422", "127.0.0.1:8080", true},   // configured
        {"http://127.0.0.1:8080", "127.0.0.1:8080", true},   // the service's own pages
        {"https://korvel.example", "korvel.example", true},  // its own pages behind TLS
        {"http://evil.example", "127.0.0.1:8080", false},
        {"http://127.0.0.1:8081", "127.0.0.1:8080", false},
        {"http://127.0.0.1:8080.evil", "127.0.0.1:8080", false},
        {"null", "127.0.0.1:8080", false},
        {"http://127.0.0.1:8080", std::nullopt, false},
    };
    for (const auto& [origin, host, admitted] : cases) {
        EXPECT_EQ(cors.admits(origin, host), admitted)
            << origin.value_or("(none)") << " at " << host.value_or("(none)");
    }
}

// The last coding decides, whether the codings share one header line or come in several. "gzip,
// chunked" has an end that can be found, "chunked, gzip" has not. The name is compared without
// regard to case, and an empty header counts as present but not chunked.
TEST(RequestFraming, OnlyABodyEndingInChunkedOrWithoutTransferEncodingIsFramed) {
    const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
        {{}, false},
        {{"chunked"}, false},
        {{"gzip, chunked"}, false},
        {{"gzip", "Chunked"}, false},
        {{"gzip"}, true},
        {{"chunked, gzip"}, true},
        {{"chunked", "gzip"}, true},
        {{""}, true},
    };
    for (const auto& [codings, unframed] : cases) {
        RequestParser::value_type header;
        // Inserting adds a further line with the same name, where setting the field would replace
        // the one before it.
        for (const auto& coding : codings)
            header.insert(boost::beast::http::field::transfer_encoding, coding);
        EXPECT_EQ(has_unframed_body(header), unframed) << ::testing::PrintToString(codings);
    }
}

TEST(RequestedRange, OneByteRangeIsServedAndEverythingElseIsTheWholeFileOrRefused) {
    // The pair is the first position and the number of bytes, not the last position: "bytes=2-4"
    // is {2, 3}.
    struct Case {
        std::optional<std::string_view> header;
        std::uint64_t size;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> range;  // none: whole file
        bool unsatisfiable = false;
    };
    // Of 10 bytes, "-3" means the last three, {7, 3}, and "-30" is cut to all ten. A start at 10,
    // a suffix of 0 or an empty file leaves no byte to serve and is unsatisfiable. A malformed,
    // reversed or multiple range is ignored, which gives the whole file.
    const std::vector<Case> cases = {
        {std::nullopt, 10, std::nullopt},
        {"bytes=2-4", 10, std::pair{2u, 3u}},
        {"bytes= 2 - 4 ", 10, std::pair{2u, 3u}},
        {"bytes=9-", 10, std::pair{9u, 1u}},
        {"bytes=-3", 10, std::pair{7u, 3u}},
        {"bytes=-30", 10, std::pair{0u, 10u}},
        {"bytes=0-99", 10, std::pair{0u, 10u}},
        {"bytes=10-", 10, std::nullopt, true},
        {"bytes=-0", 10, std::nullopt, true},
        {"bytes=0-", 0, std::nullopt, true},
        {"bytes=4-2", 10, std::nullopt},
        {"bytes=a-b", 10, std::nullopt},
        {"bytes=1-2,4-5", 10, std::nullopt},
        {"bytes=18446744073709551616-", 10, std::nullopt},  // past 64 bits
        {"lines=1-2", 10, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto answer = requested_range(c.header, c.size);
        const auto label = std::string(c.header.value_or("(none)")) + " of " + std::to_string(c.size);
        // Three outcomes share one variant: a range, an unsatisfiable one, or neither, which means
        // the whole file.
        EXPECT_EQ(std::holds_alternative<Unsatisfiable>(answer), c.unsatisfiable) << label;
        const auto* range = std::get_if<ByteRange>(&answer);
        // Has to stop the test on a mismatch, as the comparison below reads the expected range
        // without checking that there is one.
        ASSERT_EQ(range != nullptr, c.range.has_value()) << label;
        if (range) {
            EXPECT_EQ(std::pair(range->first, range->length), *c.range) << label;
        }
    }
}

TEST(AcceptBackoff, WaitsLongerWhileFailuresGoOnAndReportsOncePerInterval) {
    using namespace std::chrono_literals;
    AcceptBackoff backoff;
    // The times are handed in, so eleven seconds of failures are tested without waiting.
    const auto start = AcceptBackoff::Clock::now();
    std::vector<std::chrono::milliseconds> delays;
    std::size_t reports = 0;
    for (int i = 0; i < 10; ++i) {
        // Ten failures, 100 ms apart, from 0 to 900 ms.
        const auto wait = backoff.failed(start + i * 100ms);
        delays.push_back(wait.delay);
        if (wait.report) ++reports;
    }
    EXPECT_EQ(delays.front(), 10ms);
    EXPECT_EQ(delays[1], 20ms);
    // Plain doubling from 10 ms would give 5120 ms at the tenth failure, so this is the longest
    // wait allowed.
    EXPECT_EQ(delays.back(), 1000ms);
    // The first failure is reported; the nine after it fall within the same interval and are only
    // counted.
    EXPECT_EQ(reports, 1u);
    const auto later = backoff.failed(start + 11s);
    EXPECT_TRUE(later.report);
    EXPECT_EQ(later.failures, 10u) << "the nine unreported failures and this one";
    backoff.succeeded();
    // One success puts the wait back to its start, however long it had grown.
    EXPECT_EQ(backoff.failed(start + 12s).delay, 10ms);
}

}  // namespace korvel::http
