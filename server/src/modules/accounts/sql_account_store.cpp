#include "modules/accounts/sql_account_store.h"

#include "util/clock.h"

namespace korvel::accounts {
namespace {

using storage::Connection;

std::vector<std::string> texts_of(Connection& connection, std::string_view sql, std::int64_t user_id) {
    return connection.prepare(sql).bind(1, user_id).text_column();
}

constexpr std::string_view kProfileColumns =
    "SELECT id, email, first_name, last_name, job_title, department, phone, company, manager_id, avatar,"
    " presence, status_text FROM users";

UserProfile profile_at(const storage::Statement& query) {
    return UserProfile{
        .id = query.int64_at(0),
        .email = query.text_at(1),
        .first_name = query.text_at(2),
        .last_name = query.text_at(3),
        .job_title = query.text_at(4),
        .department = query.text_at(5),
        .phone = query.text_at(6),
        .company = query.text_at(7),
        .manager_id = query.optional_int64_at(8),
        .avatar = query.optional_text_at(9),
        .presence = query.text_at(10),
        .status_text = query.text_at(11),
        .roles = {},
        .permissions = {},
    };
}

}  // namespace

std::optional<Credentials> SqlAccountStore::find_credentials(std::string_view email) {
    return db_.read([&](Connection& connection) -> std::optional<Credentials> {
        auto query = connection.prepare("SELECT id, password_hash FROM users WHERE email = ?");
        if (!query.bind(1, email).step()) return std::nullopt;
        return Credentials{query.int64_at(0), query.text_at(1)};
    });
}

std::optional<std::int64_t> SqlAccountStore::find_user_id(std::string_view email) {
    return db_.read([&](Connection& connection) -> std::optional<std::int64_t> {
        auto query = connection.prepare("SELECT id FROM users WHERE email = ?");
        if (!query.bind(1, email).step()) return std::nullopt;
        return query.int64_at(0);
    });
}

std::optional<CodeContact> SqlAccountStore::find_code_contact(std::string_view email) {
    return db_.read([&](Connection& connection) -> std::optional<CodeContact> {
        auto query = connection.prepare("SELECT id, COALESCE(phone, '') FROM users WHERE email = ?");
        if (!query.bind(1, email).step()) return std::nullopt;
        return CodeContact{query.int64_at(0), query.text_at(1)};
    });
}

std::optional<UserProfile> SqlAccountStore::find_user(std::int64_t id) {
    return db_.read([&](Connection& connection) -> std::optional<UserProfile> {
        auto query = connection.prepare(std::string(kProfileColumns) + " WHERE id = ?");
        if (!query.bind(1, id).step()) return std::nullopt;
        auto user = profile_at(query);
        user.roles = texts_of(connection, "SELECT role FROM user_roles WHERE user_id = ? ORDER BY role", id);
        user.permissions = texts_of(
            connection, "SELECT permission FROM user_permissions WHERE user_id = ? ORDER BY permission", id);
        return user;
    });
}

std::vector<UserProfile> SqlAccountStore::list_users() {
    return db_.read([&](Connection& connection) {
        return connection.prepare(std::string(kProfileColumns) + " ORDER BY first_name, last_name, id")
            .rows(profile_at);
    });
}

double SqlAccountStore::share_with_phone() {
    return db_.read([&](Connection& connection) {
        auto query = connection.prepare(
            "SELECT COUNT(*), COUNT(CASE WHEN COALESCE(phone, '') <> '' THEN 1 END) FROM users");
        query.step();
        const auto all = query.int64_at(0);
        return all == 0 ? 0.0 : static_cast<double>(query.int64_at(1)) / static_cast<double>(all);
    });
}

bool SqlAccountStore::update_profile(std::int64_t id, const ProfileChange& change) {
    return db_.write([&](Connection& connection) {
        auto query = connection.prepare(
            "UPDATE users SET first_name = ?, last_name = ?, phone = ? WHERE id = ? RETURNING id");
        const bool found = query.bind(1, change.first_name)
                               .bind(2, change.last_name)
                               .bind(3, change.phone)
                               .bind(4, id)
                               .step();
        if (found) query.run();
        return found;
    });
}

void SqlAccountStore::set_avatar(std::int64_t id, std::string_view avatar) {
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE users SET avatar = ? WHERE id = ?").bind(1, avatar).bind(2, id).run();
    });
}

std::int64_t SqlAccountStore::create_user(const NewUser& user) {
    return db_.write([&](Connection& connection) {
        auto insert = connection.prepare(
            "INSERT INTO users (email, first_name, last_name, job_title, department, phone, company, "
            "manager_id,"
            " password_hash, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
        insert.bind(1, user.email)
            .bind(2, user.first_name)
            .bind(3, user.last_name)
            .bind(4, user.job_title)
            .bind(5, user.department)
            .bind(6, user.phone)
            .bind(7, user.company)
            .bind(8, user.manager_id)
            .bind(9, user.password_hash)
            .bind(10, now_ms());
        insert.step();
        const std::int64_t id = insert.int64_at(0);
        insert.run();
        for (const auto& role : user.roles) {
            connection.prepare("INSERT INTO user_roles (user_id, role) VALUES (?, ?)")
                .bind(1, id)
                .bind(2, role)
                .run();
        }
        for (const auto& permission : user.permissions) {
            connection.prepare("INSERT INTO user_permissions (user_id, permission) VALUES (?, ?)")
                .bind(1, id)
                .bind(2, permission)
                .run();
        }
        return id;
    });
}

void SqlAccountStore::create_session(const SessionRecord& session) {
    db_.write([&](Connection& connection) {
        connection
            .prepare(
                "INSERT INTO sessions (token_hash, user_id, created_at, expires_at, last_seen_at, device,"
                " confirmed_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
            .bind(1, session.token_hash)
            .bind(2, session.user_id)
            .bind(3, session.created_at)
            .bind(4, session.expires_at)
            .bind(5, session.last_seen_at)
            .bind(6, session.device)
            .bind(7, session.confirmed_at)
            .run();
    });
}

namespace {

constexpr std::string_view kSessionColumns =
    "SELECT token_hash, user_id, created_at, expires_at, last_seen_at, device, confirmed_at FROM sessions";

SessionRecord session_at(const storage::Statement& query) {
    return SessionRecord{.token_hash = query.text_at(0),
                         .user_id = query.int64_at(1),
                         .created_at = query.int64_at(2),
                         .expires_at = query.int64_at(3),
                         .last_seen_at = query.int64_at(4),
                         .device = query.text_at(5),
                         .confirmed_at = query.int64_at(6)};
}

}  // namespace

std::optional<SessionRecord> SqlAccountStore::find_live_session(std::string_view token_hash,
                                                                std::int64_t now) {
    return db_.read([&](Connection& connection) -> std::optional<SessionRecord> {
        auto query =
            connection.prepare(std::string(kSessionColumns) + " WHERE token_hash = ? AND expires_at > ?");
        if (!query.bind(1, token_hash).bind(2, now).step()) return std::nullopt;
        return session_at(query);
    });
}

std::vector<SessionRecord> SqlAccountStore::live_sessions_of(std::int64_t user_id, std::int64_t now) {
    return db_.read([&](Connection& connection) {
        return connection
            .prepare(std::string(kSessionColumns) +
                     " WHERE user_id = ? AND expires_at > ?"
                     " ORDER BY last_seen_at DESC, created_at DESC, token_hash")
            .bind(1, user_id)
            .bind(2, now)
            .rows(session_at);
    });
}

bool SqlAccountStore::delete_session(std::int64_t user_id, std::string_view token_hash) {
    return db_.write([&](Connection& connection) {
        auto query = connection.prepare(
            "DELETE FROM sessions WHERE user_id = ? AND token_hash = ? RETURNING token_hash");
        const bool found = query.bind(1, user_id).bind(2, token_hash).step();
        if (found) query.run();
        return found;
    });
}

std::vector<std::string> SqlAccountStore::delete_other_sessions(std::int64_t user_id,
                                                                std::string_view kept_hash) {
    return db_.write([&](Connection& connection) {
        return connection
            .prepare("DELETE FROM sessions WHERE user_id = ? AND token_hash <> ? RETURNING token_hash")
            .bind(1, user_id)
            .bind(2, kept_hash)
            .text_column();
    });
}

std::vector<std::string> SqlAccountStore::end_oldest_sessions(std::int64_t user_id,
                                                              std::string_view kept_hash, std::size_t keep) {
    return db_.write([&](Connection& connection) {
        std::vector<std::string> others;
        auto query = connection.prepare(
            "SELECT token_hash FROM sessions WHERE user_id = ? AND token_hash <> ?"
            " ORDER BY created_at DESC, last_seen_at DESC, token_hash");
        query.bind(1, user_id).bind(2, kept_hash);
        while (query.step()) others.push_back(query.text_at(0));
        std::vector<std::string> ended;
        const auto room = keep > 0 ? keep - 1 : 0;
        for (std::size_t i = room; i < others.size(); ++i) {
            connection.prepare("DELETE FROM sessions WHERE token_hash = ?").bind(1, others[i]).run();
            ended.push_back(std::move(others[i]));
        }
        return ended;
    });
}

void SqlAccountStore::confirm_session(std::string_view token_hash, std::int64_t now) {
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE sessions SET confirmed_at = ? WHERE token_hash = ?")
            .bind(1, now)
            .bind(2, token_hash)
            .run();
    });
}

void SqlAccountStore::touch_session(std::string_view token_hash, std::int64_t now) {
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE sessions SET last_seen_at = ? WHERE token_hash = ?")
            .bind(1, now)
            .bind(2, token_hash)
            .run();
    });
}

void SqlAccountStore::delete_expired_sessions(std::int64_t now) {
    db_.write([&](Connection& connection) {
        connection.prepare("DELETE FROM sessions WHERE expires_at <= ?").bind(1, now).run();
    });
}

}  // namespace korvel::accounts
