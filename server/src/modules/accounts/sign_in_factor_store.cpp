#include "modules/accounts/sign_in_factor_store.h"

#include <sodium.h>

namespace korvel::accounts {
namespace {

using storage::Connection;

bool same_hash(std::string_view a, std::string_view b) {
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

void SignInFactorStore::put_login_code(std::int64_t user_id, std::string_view code_hash,
                                       std::int64_t expires_at) {
    db_.write([&](Connection& connection) {
        connection
            .prepare(
                "INSERT INTO login_codes (user_id, code_hash, expires_at, failures) VALUES (?, ?, ?, 0)"
                " ON CONFLICT (user_id) DO UPDATE SET code_hash = excluded.code_hash,"
                " expires_at = excluded.expires_at, failures = 0")
            .bind(1, user_id)
            .bind(2, code_hash)
            .bind(3, expires_at)
            .run();
    });
}

Check SignInFactorStore::take_login_code(std::int64_t user_id, std::string_view code_hash, std::int64_t now) {
    return db_.write([&](Connection& connection) {
        auto query =
            connection.prepare("SELECT code_hash, expires_at, failures FROM login_codes WHERE user_id = ?");
        if (!query.bind(1, user_id).step()) return Check::absent;
        const auto stored = query.text_at(0);
        const auto expires_at = query.int64_at(1);
        const auto failures = query.int64_at(2);
        query.run();
        if (expires_at <= now) {
            connection.prepare("DELETE FROM login_codes WHERE user_id = ?").bind(1, user_id).run();
            return Check::absent;
        }
        if (same_hash(stored, code_hash)) {
            connection.prepare("DELETE FROM login_codes WHERE user_id = ?").bind(1, user_id).run();
            return Check::accepted;
        }
        if (failures + 1 >= kMaxFailures) {
            connection.prepare("DELETE FROM login_codes WHERE user_id = ?").bind(1, user_id).run();
        } else {
            connection.prepare("UPDATE login_codes SET failures = failures + 1 WHERE user_id = ?")
                .bind(1, user_id)
                .run();
        }
        return Check::wrong;
    });
}

std::optional<SecondFactorRecord> SignInFactorStore::second_factor(std::int64_t user_id) {
    return db_.read([&](Connection& connection) -> std::optional<SecondFactorRecord> {
        auto query = connection.prepare(
            "SELECT sealed_secret, enabled, last_step FROM second_factors WHERE user_id = ?");
        if (!query.bind(1, user_id).step()) return std::nullopt;
        return SecondFactorRecord{query.text_at(0), query.int64_at(1) != 0, query.int64_at(2)};
    });
}

bool SignInFactorStore::put_pending_secret(std::int64_t user_id, std::string_view sealed_secret) {
    return db_.write([&](Connection& connection) {
        auto query = connection.prepare(
            "INSERT INTO second_factors (user_id, sealed_secret, enabled, last_step) VALUES (?, ?, FALSE, 0)"
            " ON CONFLICT (user_id) DO UPDATE SET sealed_secret = excluded.sealed_secret, last_step = 0"
            " WHERE second_factors.enabled = FALSE RETURNING user_id");
        const bool stored = query.bind(1, user_id).bind(2, sealed_secret).step();
        if (stored) query.run();
        return stored;
    });
}

void SignInFactorStore::enable_second_factor(std::int64_t user_id,
                                             const std::vector<std::string>& recovery_code_hashes) {
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE second_factors SET enabled = TRUE WHERE user_id = ?")
            .bind(1, user_id)
            .run();
        connection.prepare("DELETE FROM recovery_codes WHERE user_id = ?").bind(1, user_id).run();
        for (const auto& hash : recovery_code_hashes) {
            connection.prepare("INSERT INTO recovery_codes (user_id, code_hash) VALUES (?, ?)")
                .bind(1, user_id)
                .bind(2, hash)
                .run();
        }
    });
}

void SignInFactorStore::remove_second_factor(std::int64_t user_id) {
    db_.write([&](Connection& connection) {
        for (const auto* sql : {"DELETE FROM second_factors WHERE user_id = ?",
                                "DELETE FROM second_factor_challenges WHERE user_id = ?",
                                "DELETE FROM recovery_codes WHERE user_id = ?"}) {
            connection.prepare(sql).bind(1, user_id).run();
        }
    });
}

std::optional<std::int64_t> SignInFactorStore::take_recovery_code(std::int64_t user_id,
                                                                  std::string_view code_hash) {
    return db_.write([&](Connection& connection) -> std::optional<std::int64_t> {
        auto query = connection.prepare(
            "DELETE FROM recovery_codes WHERE user_id = ? AND code_hash = ? RETURNING user_id");
        if (!query.bind(1, user_id).bind(2, code_hash).step()) return std::nullopt;
        query.run();
        return recovery_codes_left(user_id);
    });
}

std::int64_t SignInFactorStore::recovery_codes_left(std::int64_t user_id) {
    return db_.read([&](Connection& connection) {
        auto query = connection.prepare("SELECT COUNT(*) FROM recovery_codes WHERE user_id = ?");
        query.bind(1, user_id).step();
        return query.int64_at(0);
    });
}

bool SignInFactorStore::use_step(std::int64_t user_id, std::int64_t step) {
    return db_.write([&](Connection& connection) {
        auto query = connection.prepare(
            "UPDATE second_factors SET last_step = ? WHERE user_id = ? AND last_step < ? RETURNING user_id");
        const bool used = query.bind(1, step).bind(2, user_id).bind(3, step).step();
        if (used) query.run();
        return used;
    });
}

void SignInFactorStore::put_challenge(std::string_view token_hash, const Challenge& challenge,
                                      std::int64_t now, std::int64_t expires_at) {
    db_.write([&](Connection& connection) {
        connection.prepare("DELETE FROM second_factor_challenges WHERE expires_at <= ?").bind(1, now).run();
        connection
            .prepare(
                "INSERT INTO second_factor_challenges (token_hash, user_id, expires_at, failures, decoy)"
                " VALUES (?, ?, ?, 0, ?)")
            .bind(1, token_hash)
            .bind(2, challenge.user_id)
            .bind(3, expires_at)
            .bind(4, std::int64_t{challenge.decoy ? 1 : 0})
            .run();
    });
}

std::optional<Challenge> SignInFactorStore::find_challenge(std::string_view token_hash, std::int64_t now) {
    return db_.read([&](Connection& connection) -> std::optional<Challenge> {
        auto query = connection.prepare(
            "SELECT user_id, decoy FROM second_factor_challenges WHERE token_hash = ? AND expires_at > ?");
        if (!query.bind(1, token_hash).bind(2, now).step()) return std::nullopt;
        return Challenge{query.int64_at(0), query.int64_at(1) != 0};
    });
}

void SignInFactorStore::fail_challenge(std::string_view token_hash) {
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE second_factor_challenges SET failures = failures + 1 WHERE token_hash = ?")
            .bind(1, token_hash)
            .run();
        connection.prepare("DELETE FROM second_factor_challenges WHERE token_hash = ? AND failures >= ?")
            .bind(1, token_hash)
            .bind(2, kMaxFailures)
            .run();
    });
}

void SignInFactorStore::remove_challenge(std::string_view token_hash) {
    db_.write([&](Connection& connection) {
        connection.prepare("DELETE FROM second_factor_challenges WHERE token_hash = ?")
            .bind(1, token_hash)
            .run();
    });
}

void SignInFactorStore::put_reset(std::string_view token_hash, std::int64_t user_id,
                                  std::int64_t expires_at) {
    db_.write([&](Connection& connection) {
        // One link at a time: a newer request voids the older links.
        connection.prepare("DELETE FROM password_resets WHERE user_id = ?").bind(1, user_id).run();
        connection.prepare("INSERT INTO password_resets (token_hash, user_id, expires_at) VALUES (?, ?, ?)")
            .bind(1, token_hash)
            .bind(2, user_id)
            .bind(3, expires_at)
            .run();
    });
}

std::optional<std::int64_t> SignInFactorStore::take_reset(std::string_view token_hash, std::int64_t now) {
    return db_.write([&](Connection& connection) -> std::optional<std::int64_t> {
        auto query = connection.prepare(
            "DELETE FROM password_resets WHERE token_hash = ? RETURNING user_id, expires_at");
        if (!query.bind(1, token_hash).step()) return std::nullopt;
        const auto user_id = query.int64_at(0);
        const auto expires_at = query.int64_at(1);
        query.run();
        if (expires_at <= now) return std::nullopt;
        return user_id;
    });
}

void SignInFactorStore::replace_password(std::int64_t user_id, std::string_view password_hash) {
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE users SET password_hash = ? WHERE id = ?")
            .bind(1, password_hash)
            .bind(2, user_id)
            .run();
        for (const auto* sql :
             {"DELETE FROM sessions WHERE user_id = ?",
              "DELETE FROM second_factor_challenges WHERE user_id = ?",
              "DELETE FROM login_codes WHERE user_id = ?", "DELETE FROM password_resets WHERE user_id = ?"}) {
            connection.prepare(sql).bind(1, user_id).run();
        }
    });
}

}  // namespace korvel::accounts
