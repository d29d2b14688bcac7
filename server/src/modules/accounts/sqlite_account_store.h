#pragma once

#include <filesystem>
#include <mutex>

#include "modules/accounts/account_store.h"
#include "storage/sqlite_db.h"

namespace korvel::accounts {

// One serialised connection: the calls come from the blocking pool's threads.
class SqliteAccountStore final : public Storage {
  public:
    // Opens (or creates) the database file and brings its schema up to date.
    explicit SqliteAccountStore(const std::filesystem::path& file);

    std::optional<Credentials> find_credentials(std::string_view email) override;
    std::optional<std::int64_t> find_user_id(std::string_view email) override;
    std::optional<UserProfile> find_user(std::int64_t id) override;
    std::int64_t create_user(const NewUser& user) override;

    void create_session(const SessionRecord& session) override;
    std::optional<SessionRecord> find_live_session(std::string_view token_hash, std::int64_t now_ms) override;
    void touch_session(std::string_view token_hash, std::int64_t now_ms) override;
    void delete_expired_sessions(std::int64_t now_ms) override;

  private:
    std::vector<std::string> texts_of(std::string_view sql, std::int64_t user_id);

    std::mutex mutex_;
    storage::SqliteDb db_;
};

}  // namespace korvel::accounts
