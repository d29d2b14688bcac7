/*
 * Stores sign-in values in SQL tables through one database handle and keeps no state of its own
 * between calls. A login code or reset link is put, then taken by a call that deletes it. A second
 * factor starts as a disabled row with a sealed secret, is enabled together with its recovery
 * codes, and then records the highest step used. A challenge is put, found by its token hash, and
 * then failed or removed by the caller. Times come from the caller, and a value whose expiry
 * equals the current time already counts as expired.
 */
#include "modules/accounts/sign_in_factor_store.h"

#include <sodium.h>

namespace korvel::accounts {
namespace {

using storage::Connection;

// The size test must come first, because sodium_memcmp reads the same number of bytes from both
// buffers. It compares in constant time, so the duration does not tell how many leading bytes
// matched.
bool same_hash(std::string_view a, std::string_view b) {
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

void SignInFactorStore::put_login_code(std::int64_t user_id, std::string_view code_hash,
                                       std::int64_t expires_at) {
    db_.write([&](Connection& connection) {
        // The upsert relies on user_id being unique in login_codes. Resetting failures to 0
        // matters: without it a fresh code would inherit the wrong guesses made against the
        // previous one.
        connection
            .prepare(
                "INSERT INTO login_codes (user_id, code_hash, expires_at, failures) VALUES (?, ?, ?, 0)"
                " ON CONFLICT (user_id) DO UPDATE SET code_hash = excluded.code_hash,"
                " expires_at = excluded.expires_at, failures = 0")
            .bind_all(user_id, code_hash, expires_at)
            .run();
    });
}

// Looks the code up by user alone and compares the hash here rather than in SQL, so that a wrong
// guess can be told from a missing code and counted against the stored row.
Check SignInFactorStore::take_login_code(std::int64_t user_id, std::string_view code_hash, std::int64_t now) {
    return db_.write([&](Connection& connection) {
        struct StoredCode {
            std::string hash;
            std::int64_t expires_at;
            std::int64_t failures;
        };
        const auto code =
            connection.prepare("SELECT code_hash, expires_at, failures FROM login_codes WHERE user_id = ?")
                .bind(1, user_id)
                .first([](const storage::Statement& row) {
                    return StoredCode{row.text_at(0), row.int64_at(1), row.int64_at(2)};
                });
        if (!code) return Check::absent;
        const auto& [stored, expires_at, failures] = *code;
        // Expiry is tested before the hash, so a correct but late code answers absent, not wrong,
        // and its row goes away.
        if (expires_at <= now) {
            connection.prepare("DELETE FROM login_codes WHERE user_id = ?").bind(1, user_id).run();
            return Check::absent;
        }
        if (same_hash(stored, code_hash)) {
            connection.prepare("DELETE FROM login_codes WHERE user_id = ?").bind(1, user_id).run();
            return Check::accepted;
        }
        // The stored count does not yet include this guess. With a limit of 5 and 4 failures
        // stored, 4 + 1 reaches the limit and the row is deleted; this guess still answers wrong,
        // and the next one finds nothing and answers absent.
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

// Also returns a factor that is still pending, so callers must look at enabled before demanding a
// second step from the user.
std::optional<SecondFactorRecord> SignInFactorStore::second_factor(std::int64_t user_id) {
    return db_.read([&](Connection& connection) -> std::optional<SecondFactorRecord> {
        return connection
            .prepare("SELECT sealed_secret, enabled, last_step FROM second_factors WHERE user_id = ?")
            .bind(1, user_id)
            .first([](const storage::Statement& row) {
                return SecondFactorRecord{row.text_at(0), row.int64_at(1) != 0, row.int64_at(2)};
            });
    });
}

bool SignInFactorStore::put_pending_secret(std::int64_t user_id, std::string_view sealed_secret) {
    // One statement covers three cases. With no row it inserts a disabled one; over a pending row
    // it swaps the secret and restarts last_step at 0; over an enabled row the WHERE clause blocks
    // the update, RETURNING yields no row and found() gives false.
    return db_.write([&](Connection& connection) {
        return connection
            .prepare(
                "INSERT INTO second_factors (user_id, sealed_secret, enabled, last_step) VALUES (?, ?, "
                "FALSE, 0)"
                " ON CONFLICT (user_id) DO UPDATE SET sealed_secret = excluded.sealed_secret, last_step = 0"
                " WHERE second_factors.enabled = FALSE RETURNING user_id")
            .bind_all(user_id, sealed_secret)
            .found();
    });
}

// Needs an earlier put_pending_secret, since the UPDATE flips an existing row and creates none.
// Old recovery codes are deleted before the new ones go in, so codes from a former setup stop
// working. The caller passes hashes, which are stored as given.
void SignInFactorStore::enable_second_factor(std::int64_t user_id,
                                             const std::vector<std::string>& recovery_code_hashes) {
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE second_factors SET enabled = TRUE WHERE user_id = ?")
            .bind(1, user_id)
            .run();
        connection.prepare("DELETE FROM recovery_codes WHERE user_id = ?").bind(1, user_id).run();
        for (const auto& hash : recovery_code_hashes) {
            connection.prepare("INSERT INTO recovery_codes (user_id, code_hash) VALUES (?, ?)")
                .bind_all(user_id, hash)
                .run();
        }
    });
}

void SignInFactorStore::remove_second_factor(std::int64_t user_id) {
    db_.write([&](Connection& connection) {
        // Challenges go too, so a sign-in begun while the factor existed cannot be continued
        // against a factor that is gone.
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
        // Matching and deleting in one statement means a code is spent at the moment it is
        // recognised. Callers must test whether the optional holds a value: a held 0 means the
        // last code was accepted, while an empty optional means no match.
        if (!connection
                 .prepare("DELETE FROM recovery_codes WHERE user_id = ? AND code_hash = ? RETURNING user_id")
                 .bind_all(user_id, code_hash)
                 .found())
            return std::nullopt;
        return recovery_codes_left(user_id);
    });
}

std::int64_t SignInFactorStore::recovery_codes_left(std::int64_t user_id) {
    return db_.read([&](Connection& connection) {
        return connection.prepare("SELECT COUNT(*) FROM recovery_codes WHERE user_id = ?")
            .bind(1, user_id)
            .single_int64();
    });
}

// The comparison and the update are one statement, so the same step cannot pass twice. With
// last_step at 100, steps 99 and 100 change nothing and give false, while 101 is stored and gives
// true. A user without a row also gets false. The enabled flag is not looked at, so this works for
// a pending factor as well.
bool SignInFactorStore::use_step(std::int64_t user_id, std::int64_t step) {
    return db_.write([&](Connection& connection) {
        return connection
            .prepare(
                "UPDATE second_factors SET last_step = ? WHERE user_id = ? AND last_step < ? RETURNING "
                "user_id")
            .bind_all(step, user_id, step)
            .found();
    });
}

void SignInFactorStore::put_challenge(std::string_view token_hash, const Challenge& challenge,
                                      std::int64_t now, std::int64_t expires_at) {
    db_.write([&](Connection& connection) {
        // Clears expired challenges of all users, not just this one, which keeps abandoned
        // sign-ins from piling up without a separate cleanup job.
        connection.prepare("DELETE FROM second_factor_challenges WHERE expires_at <= ?").bind(1, now).run();
        connection
            .prepare(
                "INSERT INTO second_factor_challenges (token_hash, user_id, expires_at, failures, decoy)"
                " VALUES (?, ?, ?, 0, ?)")
            .bind_all(token_hash, challenge.user_id, expires_at, std::int64_t{challenge.decoy ? 1 : 0})
            .run();
    });
}

// Leaves the row in place, so several guesses can be made against one challenge. The caller ends
// it with remove_challenge or counts a miss with fail_challenge.
std::optional<Challenge> SignInFactorStore::find_challenge(std::string_view token_hash, std::int64_t now) {
    return db_.read([&](Connection& connection) -> std::optional<Challenge> {
        return connection
            .prepare(
                "SELECT user_id, decoy FROM second_factor_challenges WHERE token_hash = ? AND expires_at > ?")
            .bind_all(token_hash, now)
            .first([](const storage::Statement& row) {
                return Challenge{row.int64_at(0), row.int64_at(1) != 0};
            });
    });
}

void SignInFactorStore::fail_challenge(std::string_view token_hash) {
    // The increment must run before the delete, which then sees the new count. With a limit of 5,
    // the fifth failure raises 4 to 5 and the row goes at once, so find_challenge needs no failure
    // check. An unknown token hash changes nothing.
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE second_factor_challenges SET failures = failures + 1 WHERE token_hash = ?")
            .bind(1, token_hash)
            .run();
        connection.prepare("DELETE FROM second_factor_challenges WHERE token_hash = ? AND failures >= ?")
            .bind_all(token_hash, kMaxFailures)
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
            .bind_all(token_hash, user_id, expires_at)
            .run();
    });
}

std::optional<std::int64_t> SignInFactorStore::take_reset(std::string_view token_hash, std::int64_t now) {
    return db_.write([&](Connection& connection) -> std::optional<std::int64_t> {
        // The row is deleted before its expiry is judged, so an expired link is used up too. With
        // expires_at 1000, a call at 999 returns the user, and one at 1000 returns nothing.
        const auto taken =
            connection
                .prepare("DELETE FROM password_resets WHERE token_hash = ? RETURNING user_id, expires_at")
                .bind(1, token_hash)
                .first([](const storage::Statement& row) {
                    return std::pair{row.int64_at(0), row.int64_at(1)};
                });
        if (!taken || taken->second <= now) return std::nullopt;
        return taken->first;
    });
}

// Second factor and recovery codes are left alone, so a user who resets a password still has to
// pass the second step.
void SignInFactorStore::replace_password(std::int64_t user_id, std::string_view password_hash) {
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE users SET password_hash = ? WHERE id = ?")
            .bind_all(password_hash, user_id)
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
