#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The storage seen by the rest of the service. SQLite implements it now; another database can implement the
// same interfaces with the same schema and migrations.
namespace korvel::accounts {

struct UserProfile {
    std::int64_t id = 0;
    std::string email;
    std::string first_name;
    std::string last_name;
    std::string job_title;
    std::string department;
    std::string phone;
    std::string company;
    std::optional<std::int64_t> manager_id;
    std::optional<std::string> avatar;
    std::string presence;
    std::string status_text;
    std::vector<std::string> roles;
    std::vector<std::string> permissions;
};

struct NewUser {
    std::string email;  // already normalised (trimmed, lower case)
    std::string first_name;
    std::string last_name;
    std::string job_title;
    std::string department;
    std::string phone;
    std::string company;
    std::optional<std::int64_t> manager_id;
    std::string password_hash;
    std::vector<std::string> roles;
    std::vector<std::string> permissions;
};

// What a person may change of their own profile.
struct ProfileChange {
    std::string first_name;
    std::string last_name;
    std::string phone;  // empty: none
};

struct Credentials {
    std::int64_t user_id = 0;
    std::string password_hash;
};

// Where sign-in codes for an address may go.
struct CodeContact {
    std::int64_t user_id = 0;
    std::string phone;  // empty: none
};

struct SessionRecord {
    std::string token_hash;
    std::int64_t user_id = 0;
    std::int64_t created_at = 0;
    std::int64_t expires_at = 0;
    std::int64_t last_seen_at = 0;
    std::string device;  // what the session was opened from, as its client named itself
    // When the owner last gave the password (or a code) in this session; 0: never since signing in.
    std::int64_t confirmed_at = 0;
};

class AccountStore {
  public:
    virtual ~AccountStore() = default;
    virtual std::optional<Credentials> find_credentials(std::string_view email) = 0;
    virtual std::optional<std::int64_t> find_user_id(std::string_view email) = 0;
    virtual std::optional<UserProfile> find_user(std::int64_t id) = 0;
    // One lookup, the same work whether the address has an account or not.
    virtual std::optional<CodeContact> find_code_contact(std::string_view email) = 0;
    // Everyone, by name; without roles and permissions.
    virtual std::vector<UserProfile> list_users() = 0;
    // The share of accounts with a phone, from 0 to 1 (0 with no accounts).
    virtual double share_with_phone() = 0;
    // False when there is no such user.
    virtual bool update_profile(std::int64_t id, const ProfileChange& change) = 0;
    virtual void set_avatar(std::int64_t id, std::string_view avatar) = 0;
    // Creates the user with its roles and permissions at once; returns the new id.
    virtual std::int64_t create_user(const NewUser& user) = 0;
};

class SessionStore {
  public:
    virtual ~SessionStore() = default;
    virtual void create_session(const SessionRecord& session) = 0;
    // The session with this token hash, when it exists and expires after now_ms.
    virtual std::optional<SessionRecord> find_live_session(std::string_view token_hash,
                                                           std::int64_t now_ms) = 0;
    virtual void touch_session(std::string_view token_hash, std::int64_t now_ms) = 0;
    virtual void delete_expired_sessions(std::int64_t now_ms) = 0;
    // A person's sessions that expire after now_ms, most recently used first.
    virtual std::vector<SessionRecord> live_sessions_of(std::int64_t user_id, std::int64_t now_ms) = 0;
    // False when there was no such session of that person.
    virtual bool delete_session(std::int64_t user_id, std::string_view token_hash) = 0;
    // Ends every session of the person but `kept_hash`; answers the hashes of the ended ones.
    virtual std::vector<std::string> delete_other_sessions(std::int64_t user_id,
                                                           std::string_view kept_hash) = 0;
    virtual void confirm_session(std::string_view token_hash, std::int64_t now_ms) = 0;
    // Keeps the person's `keep` newest sessions, `kept_hash` among them, and ends the others; answers the
    // token hashes of the ended ones.
    virtual std::vector<std::string> end_oldest_sessions(std::int64_t user_id, std::string_view kept_hash,
                                                         std::size_t keep) = 0;
};

class Storage : public AccountStore, public SessionStore {};

}  // namespace korvel::accounts
