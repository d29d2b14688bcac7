/*
 * Turns the command line and the environment into one Settings value, or into an exit code with a
 * text to print. parse_settings() lets CLI11 fill plain locals, converts them into paths,
 * durations and optionals, derives the folders that were not given and has check_settings() judge
 * the result as a whole. The order matters: the database and data folder must be settled before
 * the outbox and key file are placed beside them. The SMTP password, the webhook token and the
 * sealing key are read straight from the environment and have no option.
 */
#include "config/settings.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <charconv>
#include <cstdlib>
#include <sstream>

namespace korvel::config {
namespace {

// The exit code for any refused setting, the same 2 that run_server() returns when it cannot
// create the data folder.
constexpr int kBadSettings = 2;

// Accepts what endpoint_of() can turn into an address: the word "localhost" or a numeric IP. No
// name is looked up, so "example.org" is refused.
bool is_usable_host(const std::string& host) {
    if (host == "localhost") return true;
    boost::system::error_code error;
    // The overload with an error code reports a malformed address instead of throwing.
    boost::asio::ip::make_address(host, error);
    return !error;
}

// Judges settings that depend on each other or on the file system, which the checks of single
// options do not cover. Returns the first problem found, or nullopt when there is none.
std::optional<std::string> check_settings(const Settings& settings, const std::string& seed) {
    if (seed == "demo" && settings.demo_password.empty()) {
        return "--seed demo requires --demo-password (or KORVEL_DEMO_PASSWORD); there is no built-in "
               "password";
    }
    if (settings.web_root && !std::filesystem::is_directory(*settings.web_root)) {
        return "--web-root: not a directory: " + settings.web_root->string();
    }
    if (settings.updates_dir && !std::filesystem::is_directory(*settings.updates_dir)) {
        return "--updates-dir: not a directory: " + settings.updates_dir->string();
    }
    for (const auto& origin : settings.allowed_origins) {
        if (origin.empty() || origin == "*" || origin.find("://") == std::string::npos) {
            return "--allow-origin: not an origin (scheme://host[:port]): " + origin;
        }
    }
    // Works one way: TURN addresses need a secret, but a secret without addresses is accepted.
    if (!settings.turn_urls.empty() && settings.turn_secret.empty()) {
        return "--turn-url requires --turn-secret (or KORVEL_TURN_SECRET)";
    }
    if (settings.public_url && !settings.public_url->starts_with("http://") &&
        !settings.public_url->starts_with("https://")) {
        return "--public-url: expected http://HOST[:PORT] or https://HOST[:PORT], got " +
               *settings.public_url;
    }
    return std::nullopt;
}

}  // namespace

// Splits at the last colon: "[::1]:8080" gives host "::1" and port 8080. Returns nullopt for
// anything malformed and leaves the message to the caller, as both --listen and --redis come
// through here.
std::optional<ListenAddress> parse_listen_address(std::string_view text) {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string host(text.substr(0, colon));
    if (host.front() == '[') {
        // Three characters are the least that leaves something between the brackets; "[]" is
        // refused.
        if (host.size() < 3 || host.back() != ']') return std::nullopt;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        return std::nullopt;  // an IPv6 address needs brackets
    }
    const auto port_text = text.substr(colon + 1);
    unsigned port = 0;
    // from_chars takes no sign or leading blank and stops at the first character that is not a
    // digit. Comparing `end` with the end of the text therefore refuses "80a", and `error` reports
    // a number too large for unsigned.
    auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (port_text.empty() || error != std::errc() || end != port_text.data() + port_text.size() ||
        port > 65535) {
        return std::nullopt;
    }
    if (!is_usable_host(host)) return std::nullopt;
    // The port was held to 65535 above, so the cast to 16 bits loses nothing.
    return ListenAddress{std::move(host), static_cast<std::uint16_t>(port)};
}

// Goes by the scheme alone; any other text counts as the path of an SQLite file.
bool database_is_a_server(const Settings& settings) {
    const auto text = settings.database.string();
    return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

// An explicit folder wins. Otherwise "/srv/k/korvel.db" gives "/srv/k", and a PostgreSQL address,
// which has no folder, gives the one the default database file would be in. A bare file name gives
// an empty path, so names joined to it are relative to the working directory.
std::filesystem::path data_folder(const Settings& settings) {
    if (settings.data_dir) return *settings.data_dir;
    return (database_is_a_server(settings) ? default_database_path() : settings.database).parent_path();
}

// A variable that is set but empty counts as unset. With HOME=/home/ana and no XDG_DATA_HOME the
// result is /home/ana/.local/share/korvel-server/korvel.db; with neither, the path starts at the
// working directory.
std::filesystem::path default_database_path() {
    std::filesystem::path data_home;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        data_home = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        data_home = std::filesystem::path(home) / ".local" / "share";
    } else {
        data_home = std::filesystem::current_path();
    }
    return data_home / "korvel-server" / "korvel.db";
}

// Returns Settings on success, otherwise a SettingsExit: code 0 with the help text, or code 2 with
// the reason. Nothing is printed here.
std::variant<Settings, SettingsExit> parse_settings(int argc, const char* const* argv) {
    Settings settings;
    std::string listen = "127.0.0.1:8080";
    std::string database;
    std::string data_dir;
    std::string web_root;
    std::string updates_dir;
    std::string seed;
    // The durations are parsed as plain integers and turned back into chrono types after parsing.
    // Starting from the values in Settings keeps each default in one place.
    std::int64_t ttl_seconds = settings.session_ttl.count();
    std::string redis;
    std::int64_t turn_ttl_seconds = settings.turn_ttl.count();
    std::int64_t upload_ttl_seconds = settings.upload_ttl.count();
    std::int64_t node_lease_ms = settings.node_lease.count();
    std::string public_url;
    std::string outbox_dir;
    std::string secret_key_file;
    SmtpSettings smtp;
    std::string smtp_tls = "starttls";
    std::string text_webhook_url;
    std::int64_t login_code_ttl = settings.login_code_ttl.count();
    std::int64_t code_resend_interval = settings.code_resend_interval.count();
    std::int64_t reset_link_ttl = settings.reset_link_ttl.count();

    CLI::App app{"korvel-server: the organisation service of Korvel (HTTP/JSON API and the web UI)"};
    // Options copy these defaults when they are added, so this has to come before the first
    // add_option. It makes the help show the value each bound variable holds at that moment.
    app.option_defaults()->always_capture_default();
    app.get_formatter()->column_width(40);
    // An option given on the command line wins over its environment variable; CLI11 reads the
    // variable when the option is absent. The same goes for the options below that name one.
    app.add_option("--listen", listen, "Address to listen on, HOST:PORT; port 0 picks a free port")
        ->envname("KORVEL_LISTEN");
    app.add_option("--database", database,
                   "SQLite database file, or the postgresql:// address of a PostgreSQL server "
                   "[default: $XDG_DATA_HOME/korvel-server/korvel.db]")
        ->envname("KORVEL_DATABASE");
    app.add_option("--data-dir", data_dir,
                   "Folder for uploads and stored files [default: the database file's folder]")
        ->envname("KORVEL_DATA_DIR");
    app.add_option("--web-root", web_root, "Folder of the built web UI, served at /")
        ->envname("KORVEL_WEB_ROOT");
    app.add_option("--updates-dir", updates_dir,
                   "Folder of desktop releases (latest.json and artifacts), served at /korvel-updates/")
        ->envname("KORVEL_UPDATES_DIR");
    // Repeating the option and separating with commas come to the same: "a,b" and two options with
    // "a" and "b" both give a list of two.
    app.add_option("--allow-origin", settings.allowed_origins,
                   "Web origin admitted by CORS (repeatable; the environment takes a comma-separated list); "
                   "app://ui is always admitted")
        ->envname("KORVEL_ALLOW_ORIGINS")
        ->delimiter(',')
        ->take_all();
    // Absent, `seed` stays empty and nothing is seeded; "demo" is the one value let through.
    app.add_option("--seed", seed, "Fill the database with the demo organisation (idempotent)")
        ->envname("KORVEL_SEED")
        ->check(CLI::IsMember({"demo"}));
    app.add_option("--demo-password", settings.demo_password,
                   "Password of every demo account (needed by --seed)")
        ->envname("KORVEL_DEMO_PASSWORD");
    // The upper bound is 315,360,000 seconds, ten years of 365 days. Starting the product from an
    // int64_t keeps it in 64 bits.
    app.add_option("--session-ttl", ttl_seconds, "Lifetime of a session token, in seconds")
        ->envname("KORVEL_SESSION_TTL")
        ->check(CLI::Range(std::int64_t{1}, std::int64_t{10} * 365 * 24 * 3600));
    app.add_option("--threads", settings.io_threads, "Threads serving network I/O")
        ->envname("KORVEL_THREADS")
        ->check(CLI::Range(1u, 64u));
    app.add_flag("--protocol-conformance", settings.protocol_conformance,
                 "Serve only the realtime protocol test endpoints (/engine.io/ echo, /socket.io/ echo)")
        ->envname("KORVEL_PROTOCOL_CONFORMANCE");
    app.add_option("--redis", redis, "Redis server, HOST:PORT, sharing realtime events between nodes")
        ->envname("KORVEL_REDIS");
    app.add_option("--node-name", settings.node_name,
                   "This node's name behind a balancer (1-16 lower-case letters or digits); it starts every "
                   "realtime session id")
        ->envname("KORVEL_NODE_NAME")
        ->check([](const std::string& name) -> std::string {
            // CLI11 takes an empty string from a check as "valid" and anything else as the error
            // to show. The name goes into a folder name and, with a dot after it, into session
            // ids, so slashes and dots must stay out of it.
            const bool valid = !name.empty() && name.size() <= 16 && std::ranges::all_of(name, [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
            });
            return valid ? "" : "expected 1-16 lower-case letters or digits";
        });
    // Counted in milliseconds, unlike the other durations here: from 0.3 seconds to 10 minutes.
    app.add_option(
           "--node-lease", node_lease_ms,
           "With --redis: milliseconds a node that stops answering still counts its people as connected")
        ->envname("KORVEL_NODE_LEASE")
        ->check(CLI::Range(std::int64_t{300}, std::int64_t{600'000}));
    app.add_option("--stun-url", settings.stun_urls,
                   "STUN server for calls, e.g. stun:host:3478 (repeatable)")
        ->envname("KORVEL_STUN_URLS")
        ->delimiter(',')
        ->take_all();
    app.add_option("--turn-url", settings.turn_urls,
                   "TURN server for calls, e.g. turn:host:3478 (repeatable)")
        ->envname("KORVEL_TURN_URLS")
        ->delimiter(',')
        ->take_all();
    app.add_option("--turn-secret", settings.turn_secret,
                   "Secret shared with the TURN server (needed by --turn-url)")
        ->envname("KORVEL_TURN_SECRET");
    app.add_option("--turn-ttl", turn_ttl_seconds, "Lifetime of a TURN credential, in seconds")
        ->envname("KORVEL_TURN_TTL")
        ->check(CLI::Range(std::int64_t{60}, std::int64_t{7} * 24 * 3600));
    app.add_option("--public-url", public_url,
                   "Address clients reach this service at, e.g. https://korvel.example.org [default: the "
                   "address each request was sent to]")
        ->envname("KORVEL_PUBLIC_URL");
    app.add_option("--max-sockets-per-person", settings.max_sockets_per_person,
                   "Realtime sockets one person may have open on this node")
        ->envname("KORVEL_MAX_SOCKETS_PER_PERSON")
        ->check(CLI::Range(std::size_t{1}, std::size_t{100000}));
    app.add_option("--max-broadcast-writes", settings.max_broadcast_writes_per_second,
                   "Writes told to many (messages, tasks) one person may make per second, in bursts of twice "
                   "as many; more are answered 429")
        ->envname("KORVEL_MAX_BROADCAST_WRITES")
        ->check(CLI::Range(std::size_t{1}, std::size_t{100000}));
    app.add_option("--max-sessions-per-person", settings.max_sessions_per_person,
                   "Sessions one person may hold at once; signing in once more ends the oldest")
        ->envname("KORVEL_MAX_SESSIONS_PER_PERSON")
        ->check(CLI::Range(std::size_t{1}, std::size_t{100000}));
    // From 1 KiB to 1 GiB.
    app.add_option("--max-binary-bytes", settings.max_binary_bytes,
                   "Bytes of binary attachments one realtime packet may carry")
        ->envname("KORVEL_MAX_BINARY_BYTES")
        ->check(CLI::Range(std::size_t{1024}, std::size_t{1024} * 1024 * 1024));
    app.add_option("--max-waiting-sign-ins", settings.max_waiting_sign_ins,
                   "Sign-in attempts that may wait for a password check; more are answered 503")
        ->envname("KORVEL_MAX_WAITING_SIGN_INS")
        ->check(CLI::Range(std::size_t{1}, std::size_t{100000}));
    // The bound of 2 GiB is 2147483648, one more than a 32-bit int can hold, which is why the
    // product starts from a size_t.
    app.add_option("--max-attachment-bytes", settings.max_attachment_bytes, "Bytes one attachment may have")
        ->envname("KORVEL_MAX_ATTACHMENT_BYTES")
        ->check(CLI::Range(std::size_t{1024}, std::size_t{2} * 1024 * 1024 * 1024));
    app.add_option("--upload-ttl", upload_ttl_seconds, "Seconds a signed upload address stays usable")
        ->envname("KORVEL_UPLOAD_TTL")
        ->check(CLI::Range(std::int64_t{1}, std::int64_t{24} * 3600));
    // 0 is allowed, unlike in the other limits on size; the upper bound is 2 to the power of 50
    // bytes, 1 PiB.
    app.add_option("--max-stored-bytes-per-person", settings.max_stored_bytes_per_person,
                   "Bytes of files one person may keep stored (their messages' files and open uploads)")
        ->envname("KORVEL_MAX_STORED_BYTES_PER_PERSON")
        ->check(CLI::Range(std::uint64_t{0}, std::uint64_t{1} << 50));

    app.add_option("--outbox-dir", outbox_dir,
                   "Folder receiving outgoing messages that have no provider [default: outbox beside the "
                   "database]")
        ->envname("KORVEL_OUTBOX_DIR");
    app.add_option("--smtp-host", smtp.host, "SMTP server sending e-mail (none: e-mail goes to the outbox)")
        ->envname("KORVEL_SMTP_HOST");
    // The smtp values are collected in a local first and reach the settings only if a host was
    // given.
    app.add_option("--smtp-port", smtp.port, "SMTP server port")->envname("KORVEL_SMTP_PORT");
    app.add_option("--smtp-user", smtp.user,
                   "SMTP user name; its password comes from KORVEL_SMTP_PASSWORD only")
        ->envname("KORVEL_SMTP_USER");
    app.add_option("--smtp-from", smtp.from, "Sender address of outgoing e-mail")
        ->envname("KORVEL_SMTP_FROM");
    app.add_option("--smtp-tls", smtp_tls, "TLS towards the SMTP server: starttls, tls (implicit) or none")
        ->envname("KORVEL_SMTP_TLS")
        ->check(CLI::IsMember({"starttls", "tls", "none"}));
    app.add_option(
           "--text-webhook-url", text_webhook_url,
           "HTTP endpoint sending SMS and WhatsApp messages (POST JSON channel, to, text); its bearer "
           "token comes from KORVEL_TEXT_WEBHOOK_TOKEN only")
        ->envname("KORVEL_TEXT_WEBHOOK_URL");
    app.add_option(
           "--secret-key-file", secret_key_file,
           "File holding the key that seals secrets at rest, made when missing (KORVEL_SECRET_KEY, 64 "
           "hex digits, takes precedence) [default: secret.key beside the database]")
        ->envname("KORVEL_SECRET_KEY_FILE");
    app.add_option("--login-code-ttl", login_code_ttl, "Lifetime of a one-time sign-in code, in seconds")
        ->envname("KORVEL_LOGIN_CODE_TTL")
        ->check(CLI::Range(std::int64_t{1}, std::int64_t{86400}));
    app.add_option("--code-resend-interval", code_resend_interval,
                   "Seconds before another sign-in code may be sent to the same address")
        ->envname("KORVEL_CODE_RESEND_INTERVAL")
        ->check(CLI::Range(std::int64_t{0}, std::int64_t{3600}));
    app.add_option("--reset-link-ttl", reset_link_ttl, "Lifetime of a password reset link, in seconds")
        ->envname("KORVEL_RESET_LINK_TTL")
        ->check(CLI::Range(std::int64_t{1}, std::int64_t{7} * 86400));

    std::ostringstream out;
    std::ostringstream err;
    try {
        // The range, membership and name checks above run in here, so a value that breaks one ends
        // in the catch below.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& failure) {
        // A request for help arrives as a ParseError too: exit() writes the text to `out` and
        // returns 0. For real errors it writes to `err`, and CLI11's own code is replaced by 2.
        const int code = app.exit(failure, out, err);
        if (code == 0) return SettingsExit{0, out.str()};
        return SettingsExit{kBadSettings, err.str()};
    }

    auto address = parse_listen_address(listen);
    if (!address)
        return SettingsExit{kBadSettings, "--listen: expected HOST:PORT with an IP address, got " + listen};
    settings.listen = *address;
    settings.database = database.empty() ? default_database_path() : std::filesystem::path(database);
    // Set only when given, since data_folder() tells an absent folder from a chosen one; the same
    // pattern keeps the web root and the updates folder optional.
    if (!data_dir.empty()) settings.data_dir = data_dir;
    if (!web_root.empty()) settings.web_root = web_root;
    if (!updates_dir.empty()) settings.updates_dir = updates_dir;
    if (!redis.empty()) {
        // Goes by the same rules as --listen, so the Redis host is "localhost" or a numeric
        // address, with brackets around IPv6.
        settings.redis = parse_listen_address(redis);
        if (!settings.redis) return SettingsExit{kBadSettings, "--redis: expected HOST:PORT, got " + redis};
    }
    settings.turn_ttl = std::chrono::seconds(turn_ttl_seconds);
    settings.upload_ttl = std::chrono::seconds(upload_ttl_seconds);
    settings.node_lease = std::chrono::milliseconds(node_lease_ms);
    while (public_url.ends_with('/')) public_url.pop_back();
    if (!public_url.empty()) settings.public_url = public_url;
    settings.seed_demo = seed == "demo";
    // Reads settings.database and settings.data_dir, so both must have been assigned above.
    const auto data = data_folder(settings);
    settings.outbox_dir = outbox_dir.empty() ? data / "outbox" : std::filesystem::path(outbox_dir);
    settings.secret_key_file =
        secret_key_file.empty() ? data / "secret.key" : std::filesystem::path(secret_key_file);
    // An empty variable counts as not set. The key file's path above is filled in either way.
    if (const char* key = std::getenv("KORVEL_SECRET_KEY"); key && *key) settings.secret_key = key;
    // Without a host settings.smtp stays unset, and the other SMTP options have no effect.
    if (!smtp.host.empty()) {
        if (smtp.from.empty()) return SettingsExit{kBadSettings, "--smtp-host requires --smtp-from"};
        // Having no option, the password does not show among the arguments of the process.
        if (const char* password = std::getenv("KORVEL_SMTP_PASSWORD")) smtp.password = password;
        // The membership check has let through just three words, so the last branch stands for
        // "starttls" and not for a typing error.
        smtp.tls =
            smtp_tls == "tls" ? SmtpTls::implicit : (smtp_tls == "none" ? SmtpTls::none : SmtpTls::starttls);
        settings.smtp = smtp;
    }
    // Like the SMTP block: the token is read only when there is an address to send it to.
    if (!text_webhook_url.empty()) {
        if (!text_webhook_url.starts_with("https://") && !text_webhook_url.starts_with("http://")) {
            return SettingsExit{kBadSettings, "--text-webhook-url: expected an http(s) address"};
        }
        settings.text_webhook_url = text_webhook_url;
        if (const char* token = std::getenv("KORVEL_TEXT_WEBHOOK_TOKEN")) settings.text_webhook_token = token;
    }
    settings.login_code_ttl = std::chrono::seconds(login_code_ttl);
    settings.code_resend_interval = std::chrono::seconds(code_resend_interval);
    settings.reset_link_ttl = std::chrono::seconds(reset_link_ttl);
    settings.session_ttl = std::chrono::seconds(ttl_seconds);
    // Comes last because it needs the final values, such as the public URL without its trailing
    // slashes. The seed's text is passed separately, as Settings keeps it as a flag.
    if (auto problem = check_settings(settings, seed)) return SettingsExit{kBadSettings, *problem};
    return settings;
}

}  // namespace korvel::config
