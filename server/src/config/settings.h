#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvel::config {

struct ListenAddress {
    std::string host;  // an IP address or "localhost"
    std::uint16_t port = 0;
};

enum class SmtpTls { none, starttls, implicit };

struct SmtpSettings {
    std::string host;
    std::uint16_t port = 587;
    std::string user;
    std::string password;  // from the environment only
    std::string from;      // the sender address
    SmtpTls tls = SmtpTls::starttls;
};

struct Settings {
    ListenAddress listen{"127.0.0.1", 8080};
    // A SQLite file, or a "postgresql://" address of a server shared by several nodes.
    std::filesystem::path database;
    // Uploads in progress and stored files; none: beside the database file.
    std::optional<std::filesystem::path> data_dir;
    std::optional<std::filesystem::path> web_root;
    // Releases of the desktop program, published under /korvel-updates/.
    std::optional<std::filesystem::path> updates_dir;
    std::vector<std::string> allowed_origins;
    bool seed_demo = false;
    std::string demo_password;
    std::chrono::seconds session_ttl{std::chrono::hours(24 * 7)};
    unsigned io_threads = 2;
    // Short heartbeats and echo endpoints for the public protocol test suites; no storage, no sign-in.
    bool protocol_conformance = false;
    // Several nodes sharing one database fan realtime events out through this Redis server; none: this node
    // alone.
    std::optional<ListenAddress> redis;
    // With Redis: how long a node that stops answering still counts its people as connected.
    std::chrono::milliseconds node_lease{10'000};
    // This node's name among several behind one balancer: it starts every realtime session id, so the
    // balancer can send a session's later requests to the node that holds it. Empty when alone.
    std::string node_name;
    // ICE servers handed to the call windows; TURN entries get credentials signed with the shared secret.
    std::vector<std::string> stun_urls;
    std::vector<std::string> turn_urls;
    std::string turn_secret;
    std::chrono::seconds turn_ttl{86400};
    // The address clients reach this service at (http[s]://host[:port], no trailing "/"); none: the address
    // each request was sent to.
    std::optional<std::string> public_url;
    // Limits on what one client may hold: open sockets per person, bytes of one binary realtime packet.
    std::size_t max_sockets_per_person = 50;
    // Writes told to many (messages, tasks) one person may make per second, in bursts of twice as many.
    std::size_t max_broadcast_writes_per_second = 30;
    // Sessions one person may hold at once; a new one ends the oldest.
    std::size_t max_sessions_per_person = 50;
    std::size_t max_binary_bytes = 4 * 1024 * 1024;
    // Sign-in attempts: password checks run on their own threads, at most this many waiting.
    std::size_t max_waiting_sign_ins = 32;
    // Attachments: the bytes one file may have, and how long a signed upload address stays usable.
    std::size_t max_attachment_bytes = 25 * 1024 * 1024;
    std::chrono::seconds upload_ttl{15 * 60};
    // The bytes of files one person may keep stored: what their messages carry and their open uploads.
    std::uint64_t max_stored_bytes_per_person = std::uint64_t{2} * 1024 * 1024 * 1024;
    // Outgoing e-mail through SMTP, SMS and WhatsApp through an HTTP provider; what has no provider is
    // written to the outbox folder instead (one JSON file per message).
    std::optional<SmtpSettings> smtp;
    std::optional<std::string> text_webhook_url;
    std::string text_webhook_token;  // from the environment only
    std::filesystem::path outbox_dir;
    // The master key of secrets kept at rest: from the environment, else from this file (made when missing).
    std::optional<std::string> secret_key;
    std::filesystem::path secret_key_file;
    // Sign-in codes and links.
    std::chrono::seconds login_code_ttl{600};
    std::chrono::seconds code_resend_interval{60};
    std::chrono::seconds reset_link_ttl{3600};
    std::chrono::seconds second_factor_ttl{300};
};

// The program must end at once: after --help (code 0, text for stdout) or on a bad setting (code 2, text for
// stderr).
struct SettingsExit {
    int code;
    std::string message;
};

// Flags first, then the KORVEL_* environment variables, then the defaults.
std::variant<Settings, SettingsExit> parse_settings(int argc, const char* const* argv);

// "HOST:PORT", with IPv6 hosts in brackets ("[::1]:8080").
std::optional<ListenAddress> parse_listen_address(std::string_view text);

// $XDG_DATA_HOME/korvel-server/korvel.db, XDG_DATA_HOME defaulting to ~/.local/share.
std::filesystem::path default_database_path();

// Whether the database is a server's address rather than a file.
bool database_is_a_server(const Settings& settings);
// Where uploads and files go: `data_dir`, else the database file's folder (the default one's for a server).
std::filesystem::path data_folder(const Settings& settings);

}  // namespace korvel::config
