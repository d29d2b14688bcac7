#include "modules/accounts/passwords.h"

#include <sodium.h>

#include <stdexcept>

#include "util/sodium.h"

namespace korvel::accounts {

std::string hash_password(std::string_view password) {
    ensure_sodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("password hashing ran out of memory");
    }
    return std::string(out);
}

bool verify_password(std::string_view hash, std::string_view password) {
    ensure_sodium();
    // The stored form must be NUL-terminated and fit libsodium's buffer; anything else cannot be one of ours.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    const std::string terminated(hash);
    return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

}  // namespace korvel::accounts

namespace korvel::accounts {

std::optional<std::string_view> new_password_problem(std::string_view password, std::string_view repeated) {
    // Long passphrases are welcome, but each check hashes the whole text.
    constexpr std::size_t kMinimum = 8;
    constexpr std::size_t kMaximum = 256;
    if (password.size() < kMinimum) return "A nova senha deve ter pelo menos 8 caracteres.";
    if (password.size() > kMaximum) return "A nova senha deve ter no máximo 256 caracteres.";
    if (password != repeated) return "As senhas não conferem.";
    return std::nullopt;
}

}  // namespace korvel::accounts
