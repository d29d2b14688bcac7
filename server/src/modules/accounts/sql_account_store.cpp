/*
 * Runs the SQL behind user profiles, credentials and sessions, turning rows into the records
 * callers use. Profiles and sessions each have a shared column list and a row reader that must
 * agree on order. Roles and permissions live in tables of their own and are read with a single
 * profile, not with the full list. A session is identified by its token hash and is live while its
 * expiry is later than the time the caller passes in.
 */
#include "modules/accounts/sql_account_store.h"

#include "util/clock.h"

namespace korvel::accounts {
namespace {

using storage::Connection;

// The statement must take the user id as its one parameter and select the wanted text as its
// column.
std::vector<std::string> texts_of(Connection& connection, std::string_view sql, std::int64_t user_id) {
    return connection.prepare(sql).bind(1, user_id).text_column();
}

// profile_at reads these by position, so adding or moving a column here means changing the indexes
// there too.
constexpr std::string_view kProfileColumns =
    "SELECT id, email, first_name, last_name, job_title, department, phone, company, manager_id, avatar,"
    " presence, status_text FROM users";

// The manager and avatar columns may be NULL and use the optional readers. Roles and permissions
// start empty, as they are not in this query; find_user fills them in.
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

// The email is bound exactly as given; nothing here trims it or changes its case, so callers must
// use the same form as when the user was created.
std::optional<Credentials> SqlAccountStore::find_credentials(std::string_view email) {
    return db_.read([&](Connection& connection) -> std::optional<Credentials> {
        return connection.prepare("SELECT id, password_hash FROM users WHERE email = ?")
            .bind(1, email)
            .first([](const storage::Statement& row) {
                return Credentials{row.int64_at(0), row.text_at(1)};
            });
    });
}

std::optional<std::int64_t> SqlAccountStore::find_user_id(std::string_view email) {
    return db_.read([&](Connection& connection) {
        return connection.prepare("SELECT id FROM users WHERE email = ?").bind(1, email).first_int64();
    });
}

std::optional<CodeContact> SqlAccountStore::find_code_contact(std::string_view email) {
    return db_.read([&](Connection& connection) -> std::optional<CodeContact> {
        // COALESCE turns a missing phone into empty text, so the caller has one case to test for
        // no phone, and an empty optional is left to mean an unknown email.
        return connection.prepare("SELECT id, COALESCE(phone, '') FROM users WHERE email = ?")
            .bind(1, email)
            .first([](const storage::Statement& row) {
                return CodeContact{row.int64_at(0), row.text_at(1)};
            });
    });
}

std::optional<UserProfile> SqlAccountStore::find_user(std::int64_t id) {
    return db_.read([&](Connection& connection) -> std::optional<UserProfile> {
        auto user =
            connection.prepare(std::string(kProfileColumns) + " WHERE id = ?").bind(1, id).first(profile_at);
        // Stops before the role and permission queries when the user does not exist, so an empty
        // result differs from a user who has no roles.
        if (!user) return std::nullopt;
        user->roles = texts_of(connection, "SELECT role FROM user_roles WHERE user_id = ? ORDER BY role", id);
        user->permissions = texts_of(
            connection, "SELECT permission FROM user_permissions WHERE user_id = ? ORDER BY permission", id);
        return user;
    });
}

// Roles and permissions stay empty in these profiles; use find_user where they matter. The id at
// the end of the sort keeps people with the same name in a stable order.
std::vector<UserProfile> SqlAccountStore::list_users() {
    return db_.read([&](Connection& connection) {
        return connection.prepare(std::string(kProfileColumns) + " ORDER BY first_name, last_name, id")
            .rows(profile_at);
    });
}

double SqlAccountStore::share_with_phone() {
    return db_.read([&](Connection& connection) {
        // The CASE has no ELSE, so users with a NULL or empty phone give NULL, which COUNT skips.
        // An aggregate without GROUP BY yields one row even for an empty table, so the result can
        // be dereferenced directly. With 8 users and 6 phones the share is 0.75; with no users the
        // check below avoids dividing by zero.
        const auto [all, with_phone] =
            *connection
                 .prepare("SELECT COUNT(*), COUNT(CASE WHEN COALESCE(phone, '') <> '' THEN 1 END) FROM users")
                 .first([](const storage::Statement& row) {
                     return std::pair{row.int64_at(0), row.int64_at(1)};
                 });
        return all == 0 ? 0.0 : static_cast<double>(with_phone) / static_cast<double>(all);
    });
}

bool SqlAccountStore::update_profile(std::int64_t id, const ProfileChange& change) {
    return db_.write([&](Connection& connection) {
        // RETURNING gives a row whenever the id matches, even if the new values equal the old
        // ones, so false means there is no such user. All three fields are overwritten, so the
        // caller must pass the unchanged ones as well.
        return connection
            .prepare("UPDATE users SET first_name = ?, last_name = ?, phone = ? WHERE id = ? RETURNING id")
            .bind_all(change.first_name, change.last_name, change.phone, id)
            .found();
    });
}

void SqlAccountStore::set_avatar(std::int64_t id, std::string_view avatar) {
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE users SET avatar = ? WHERE id = ?").bind_all(avatar, id).run();
    });
}

std::int64_t SqlAccountStore::create_user(const NewUser& user) {
    return db_.write([&](Connection& connection) {
        // The user row goes first because the role and permission rows below need the id it
        // returns. The creation time is taken here, not from the caller.
        const auto id = db_.insert(
            "INSERT INTO users (email, first_name, last_name, job_title, department, phone, company, "
            "manager_id,"
            " password_hash, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
            user.email, user.first_name, user.last_name, user.job_title, user.department, user.phone,
            user.company, user.manager_id, user.password_hash, now_ms());
        for (const auto& role : user.roles) {
            connection.prepare("INSERT INTO user_roles (user_id, role) VALUES (?, ?)")
                .bind_all(id, role)
                .run();
        }
        for (const auto& permission : user.permissions) {
            connection.prepare("INSERT INTO user_permissions (user_id, permission) VALUES (?, ?)")
                .bind_all(id, permission)
                .run();
        }
        return id;
    });
}

// Stores the record as given: the caller sets the times and supplies the token already hashed.
void SqlAccountStore::create_session(const SessionRecord& session) {
    db_.write([&](Connection& connection) {
        connection
            .prepare(
                "INSERT INTO sessions (token_hash, user_id, created_at, expires_at, last_seen_at, device,"
                " confirmed_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
            .bind_all(session.token_hash, session.user_id, session.created_at, session.expires_at,
                      session.last_seen_at, session.device, session.confirmed_at)
            .run();
    });
}

namespace {

// session_at reads these by position, so the two must change together.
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
        // Expiry is part of the lookup, so a session that has run out but is not yet deleted looks
        // the same as an unknown one.
        return connection.prepare(std::string(kSessionColumns) + " WHERE token_hash = ? AND expires_at > ?")
            .bind_all(token_hash, now)
            .first(session_at);
    });
}

// Most recently seen first. The token hash as last sort key keeps the order fixed when both times
// are equal.
std::vector<SessionRecord> SqlAccountStore::live_sessions_of(std::int64_t user_id, std::int64_t now) {
    return db_.read([&](Connection& connection) {
        return connection
            .prepare(std::string(kSessionColumns) +
                     " WHERE user_id = ? AND expires_at > ?"
                     " ORDER BY last_seen_at DESC, created_at DESC, token_hash")
            .bind_all(user_id, now)
            .rows(session_at);
    });
}

bool SqlAccountStore::delete_session(std::int64_t user_id, std::string_view token_hash) {
    return db_.write([&](Connection& connection) {
        // The user id in the condition stops one user from ending another's session by its hash;
        // such a call gives false, as does an unknown hash.
        return connection
            .prepare("DELETE FROM sessions WHERE user_id = ? AND token_hash = ? RETURNING token_hash")
            .bind_all(user_id, token_hash)
            .found();
    });
}

// Returns the hashes of the ended sessions, including expired ones that were still stored. If
// kept_hash matches no session of the user, all of them are ended.
std::vector<std::string> SqlAccountStore::delete_other_sessions(std::int64_t user_id,
                                                                std::string_view kept_hash) {
    return db_.write([&](Connection& connection) {
        return connection
            .prepare("DELETE FROM sessions WHERE user_id = ? AND token_hash <> ? RETURNING token_hash")
            .bind_all(user_id, kept_hash)
            .text_column();
    });
}

// Leaves the user with at most keep sessions, counting the kept one. Age goes by creation time, so
// a long-lived session in active use can be ended before a newer idle one.
std::vector<std::string> SqlAccountStore::end_oldest_sessions(std::int64_t user_id,
                                                              std::string_view kept_hash, std::size_t keep) {
    return db_.write([&](Connection& connection) {
        auto others = connection
                          .prepare(
                              "SELECT token_hash FROM sessions WHERE user_id = ? AND token_hash <> ?"
                              " ORDER BY created_at DESC, last_seen_at DESC, token_hash")
                          .bind_all(user_id, kept_hash)
                          .text_column();
        std::vector<std::string> ended;
        // The kept session takes one place. With keep 3 and five others, room is 2, so the two
        // newest stay and the three at indexes 2 to 4 are ended. The test for 0 prevents the
        // unsigned subtraction from wrapping to a huge number; the kept session survives even
        // then.
        const auto room = keep > 0 ? keep - 1 : 0;
        for (std::size_t i = room; i < others.size(); ++i) {
            connection.prepare("DELETE FROM sessions WHERE token_hash = ?").bind(1, others[i]).run();
            // The hash is moved out after the delete has run, because the statement above still
            // needs it.
            ended.push_back(std::move(others[i]));
        }
        return ended;
    });
}

void SqlAccountStore::confirm_session(std::string_view token_hash, std::int64_t now) {
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE sessions SET confirmed_at = ? WHERE token_hash = ?")
            .bind_all(now, token_hash)
            .run();
    });
}

// Changes the last-seen time and not the expiry, so activity does not prolong a session. A hash
// with no row is silently ignored.
void SqlAccountStore::touch_session(std::string_view token_hash, std::int64_t now) {
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE sessions SET last_seen_at = ? WHERE token_hash = ?")
            .bind_all(now, token_hash)
            .run();
    });
}

void SqlAccountStore::delete_expired_sessions(std::int64_t now) {
    db_.write([&](Connection& connection) {
        // The exact opposite of the expires_at > now test used by the lookups, so a session still
        // counted as live is not removed.
        connection.prepare("DELETE FROM sessions WHERE expires_at <= ?").bind(1, now).run();
    });
}

}  // namespace korvel::accounts
