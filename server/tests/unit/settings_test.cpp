/*
 * Checks how command-line flags and environment variables become either a Settings value or a
 * SettingsExit with a code and a message. Tests go through parse, which puts a program name in
 * front of the flags, or through parse_ok, which also fails the test when the settings are
 * refused. The environment belongs to the whole process, so ScopedEnv objects must exist before
 * the parse they are meant for and put the old values back at the end of their scope.
 */
#include "config/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/temp_dir.h"

namespace korvel::config {
namespace {

// Sets environment variables for one test and restores them after it.
class ScopedEnv {
  public:
    // A null `value` removes the variable for the test. Only the pointer to `name` is kept, so it
    // must outlive this object, as string literals do.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string because the text getenv points to may change once setenv is called.
        if (const char* old = getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // A variable that was not set before is removed again and not left empty, since the two can
    // mean different things to the code reading it.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

std::variant<Settings, SettingsExit> parse(std::vector<std::string> args) {
    // parse_settings expects the program name first, as in main. It is inserted before the
    // pointers are collected, because inserting could move the strings they point into.
    args.insert(args.begin(), "korvel-server");
    std::vector<const char*> argv;
    for (const auto& arg : args) argv.push_back(arg.c_str());
    return parse_settings(static_cast<int>(argv.size()), argv.data());
}

Settings parse_ok(std::vector<std::string> args) {
    auto result = parse(std::move(args));
    // ADD_FAILURE records the exit message and goes on. The std::get below then throws, which ends
    // the test, so a caller never receives made-up settings.
    if (auto* exit = std::get_if<SettingsExit>(&result)) ADD_FAILURE() << exit->message;
    return std::get<Settings>(result);
}

TEST(ListenAddress, Parsing) {
    // No `host` means that the text must be refused, and `port` is then not looked at.
    struct Case {
        std::string text;
        std::optional<std::string> host;
        std::uint16_t port;
    };
    // Port 0 is accepted and 65536, one past the largest 16-bit value, is not. An IPv6 address
    // needs brackets, and localhost is taken while another host name is refused.
    const std::vector<Case> cases = {
        {"127.0.0.1:8080", "127.0.0.1", 8080}, {"0.0.0.0:0", "0.0.0.0", 0},
        {"[::1]:9000", "::1", 9000},           {"localhost:80", "localhost", 80},
        {"127.0.0.1", std::nullopt, 0},        {":8080", std::nullopt, 0},
        {"127.0.0.1:", std::nullopt, 0},       {"127.0.0.1:65536", std::nullopt, 0},
        {"127.0.0.1:-1", std::nullopt, 0},     {"127.0.0.1:80x", std::nullopt, 0},
        {"::1:8080", std::nullopt, 0},         {"example.org:80", std::nullopt, 0},
    };
    for (const auto& [text, host, port] : cases) {
        auto parsed = parse_listen_address(text);
        // An ASSERT, because the lines below read both optionals: past this point either both have
        // a value or neither has.
        ASSERT_EQ(parsed.has_value(), host.has_value()) << text;
        if (!parsed) continue;
        EXPECT_EQ(parsed->host, *host) << text;
        EXPECT_EQ(parsed->port, port) << text;
    }
}

TEST(Settings, DefaultsWithoutFlagsOrEnvironment) {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
    auto settings = parse_ok({});
    EXPECT_EQ(settings.listen.host, "127.0.0.1");
    EXPECT_EQ(settings.listen.port, 8080);
    EXPECT_EQ(settings.database, "/data/home/korvel-server/korvel.db");
    EXPECT_FALSE(settings.web_root);
    EXPECT_FALSE(settings.seed_demo);
    EXPECT_EQ(settings.session_ttl, std::chrono::hours(24 * 7));
    EXPECT_EQ(settings.io_threads, 2u);
}

TEST(Settings, DatabaseDefaultFallsBackToHome) {
    // Removed and not merely emptied, so that the path has to be built from HOME.
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", "/home/ana");
    EXPECT_EQ(parse_ok({}).database, "/home/ana/.local/share/korvel-server/korvel.db");
}

TEST(Settings, FlagsAndEnvironment) {
    // A real directory, since a web root that does not exist is refused.
    korvel::testing::TempDir web;
    ScopedEnv origins("KORVEL_ALLOW_ORIGINS", "http://a.test,http://b.test:5173");
    ScopedEnv ttl("KORVEL_SESSION_TTL", "60");
    auto settings = parse_ok({"--listen", "0.0.0.0:0", "--web-root", web.path().string(), "--seed", "demo",
                              "--demo-password", "x", "--threads", "3", "--database", "/tmp/k.db"});
    EXPECT_EQ(settings.listen.host, "0.0.0.0");
    EXPECT_EQ(settings.listen.port, 0);
    EXPECT_EQ(settings.web_root, web.path());
    EXPECT_TRUE(settings.seed_demo);
    EXPECT_EQ(settings.demo_password, "x");
    EXPECT_EQ(settings.io_threads, 3u);
    // No flag sets this, so the 60 comes from the environment and is read as seconds.
    EXPECT_EQ(settings.session_ttl, std::chrono::seconds(60));
    EXPECT_EQ(settings.database, "/tmp/k.db");
    EXPECT_EQ(settings.allowed_origins, (std::vector<std::string>{"http://a.test", "http://b.test:5173"}));
}

TEST(Settings, RepeatedAllowOriginFlagsAddUp) {
    auto settings = parse_ok({"--allow-origin", "http://a.test", "--allow-origin", "http://b.test"});
    EXPECT_EQ(settings.allowed_origins, (std::vector<std::string>{"http://a.test", "http://b.test"}));
}

TEST(Settings, RedisAddressIsOptional) {
    EXPECT_FALSE(parse_ok({}).redis);
    auto settings = parse_ok({"--redis", "127.0.0.1:6390"});
    ASSERT_TRUE(settings.redis);
    EXPECT_EQ(settings.redis->host, "127.0.0.1");
    EXPECT_EQ(settings.redis->port, 6390);
}

TEST(Settings, BadSettingsExitWithCodeTwo) {
    // Each case is meant to fail for one reason: "full" comes with a password, so it is the seed
    // name that is refused.
    const std::vector<std::vector<std::string>> cases = {
        {"--seed", "demo"},  // no password, and none built in
        {"--seed", "full", "--demo-password", "x"},
        {"--listen", "nowhere"},
        {"--session-ttl", "0"},
        {"--session-ttl", "soon"},
        {"--threads", "0"},
        {"--web-root", "/nonexistent/korvel/dist"},
        {"--allow-origin", "*"},
        {"--redis", "redis-host"},
        {"--no-such-flag"},
    };
    for (const auto& args : cases) {
        auto result = parse(args);
        auto* exit = std::get_if<SettingsExit>(&result);
        // Checked before the pointer is used. The first argument names the case in each failure.
        ASSERT_NE(exit, nullptr) << args.front();
        EXPECT_EQ(exit->code, 2) << args.front();
        EXPECT_FALSE(exit->message.empty()) << args.front();
    }
}

TEST(Settings, HelpListsEveryFlagWithItsEnvironmentVariable) {
    auto result = parse({"--help"});
    // Help comes back through the same type as a refusal, and only code 0 in place of 2 tells them
    // apart.
    auto* exit = std::get_if<SettingsExit>(&result);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->code, 0);
    for (const char* name :
         {"--listen", "KORVEL_LISTEN", "--database", "KORVEL_DATABASE", "--web-root", "KORVEL_WEB_ROOT",
          "--allow-origin", "KORVEL_ALLOW_ORIGINS", "--seed", "KORVEL_SEED", "--demo-password",
          "KORVEL_DEMO_PASSWORD", "--session-ttl", "KORVEL_SESSION_TTL", "--threads", "KORVEL_THREADS"}) {
        EXPECT_NE(exit->message.find(name), std::string::npos) << name;
    }
}

TEST(Settings, MeetingServersAndPublicAddress) {
    auto defaults = parse_ok({});
    EXPECT_TRUE(defaults.stun_urls.empty()) << "no third-party server unless configured";
    EXPECT_TRUE(defaults.turn_urls.empty());
    EXPECT_EQ(defaults.turn_ttl, std::chrono::seconds(86400));
    EXPECT_FALSE(defaults.public_url);

    auto settings = parse_ok({"--stun-url", "stun:a.test:3478", "--stun-url", "stun:b.test:3478",
                              "--turn-url", "turn:t.test:3478", "--turn-secret", "s", "--turn-ttl", "600",
                              "--public-url", "https://korvel.example.test/"});
    EXPECT_EQ(settings.stun_urls, (std::vector<std::string>{"stun:a.test:3478", "stun:b.test:3478"}));
    EXPECT_EQ(settings.turn_urls, (std::vector<std::string>{"turn:t.test:3478"}));
    EXPECT_EQ(settings.turn_secret, "s");
    EXPECT_EQ(settings.turn_ttl, std::chrono::seconds(600));
    // The trailing slash given above is dropped.
    EXPECT_EQ(settings.public_url, "https://korvel.example.test");

    // Set only after the defaults and the flags have been checked, since it would change both. It
    // separates several URLs by commas, where the flag is repeated.
    ScopedEnv stun("KORVEL_STUN_URLS", "stun:a.test,stun:b.test");
    EXPECT_EQ(parse_ok({}).stun_urls, (std::vector<std::string>{"stun:a.test", "stun:b.test"}));

    // A TURN URL without a secret, a public address without a scheme, and a lifetime of zero.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--turn-url", "turn:t.test"},
                                                {"--public-url", "korvel.example.test"},
                                                {"--turn-ttl", "0"}}) {
        auto result = parse(bad);
        auto* exit = std::get_if<SettingsExit>(&result);
        ASSERT_NE(exit, nullptr) << bad.front();
        EXPECT_EQ(exit->code, 2) << bad.front();
    }
}

}  // namespace
}  // namespace korvel::config
