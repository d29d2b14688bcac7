/*
 * Declares the SQL-backed implementation of the Storage interface for users and their sessions. It
 * holds nothing but a reference to the database, so results are read afresh on each call and
 * nothing is cached between them. Lookups report a missing row as an empty optional, while the
 * calls that end several sessions hand back the token hashes they removed.
 */
#pragma once

#include "modules/accounts/account_store.h"
#include "storage/database.h"

namespace korvel::accounts {

// People and sessions in the service's database.
class SqlAccountStore final : public Storage {
  public:
    // Keeps a reference and does not own the database, which must therefore outlive this object.
    explicit SqlAccountStore(storage::Database& db) : db_(db) {}

    std::optional<Credentials> find_credentials(std::string_view email) override;
    std::optional<std::int64_t> find_user_id(std::string_view email) override;
    std::optional<CodeContact> find_code_contact(std::string_view email) override;
    std::optional<UserProfile> find_user(std::int64_t id) override;
    std::vector<UserProfile> list_users() override;
    double share_with_phone() override;
    bool update_profile(std::int64_t id, const ProfileChange& change) override;
    void set_avatar(std::int64_t id, std::string_view avatar) override;
    std::int64_t create_user(const NewUser& user) override;

    void create_session(const SessionRecord& session) override;
    // The time passed in must be in the same unit as the stored expiry, in milliseconds as the
    // parameter name says.
    std::optional<SessionRecord> find_live_session(std::string_view token_hash, std::int64_t now_ms) override;
    void touch_session(std::string_view token_hash, std::int64_t now_ms) override;
    void delete_expired_sessions(std::int64_t now_ms) override;
    std::vector<SessionRecord> live_sessions_of(std::int64_t user_id, std::int64_t now_ms) override;
    bool delete_session(std::int64_t user_id, std::string_view token_hash) override;
    std::vector<std::string> delete_other_sessions(std::int64_t user_id, std::string_view kept_hash) override;
    void confirm_session(std::string_view token_hash, std::int64_t now_ms) override;
    std::vector<std::string> end_oldest_sessions(std::int64_t user_id, std::string_view kept_hash,
                                                 std::size_t keep) override;

  private:
    storage::Database& db_;
};

}  // namespace korvel::accounts
