/*
 * Checks hashing and verification of passwords as a pair: what one produces the other accepts,
 * while near misses and damaged hashes are turned down.
 */
#include "modules/accounts/passwords.h"

#include <gtest/gtest.h>

namespace korvel::accounts {
namespace {

TEST(Passwords, VerifyAcceptsOnlyTheHashedPassword) {
    const auto hash = hash_password("correct horse");
    EXPECT_TRUE(hash.starts_with("$argon2id$"));
    EXPECT_TRUE(verify_password(hash, "correct horse"));
    EXPECT_FALSE(verify_password(hash, "correct horse "));
    EXPECT_FALSE(verify_password(hash, ""));
}

TEST(Passwords, SamePasswordHashesDifferentlyEachTime) {
    const auto first = hash_password("senha");
    const auto second = hash_password("senha");
    // Each hash has its own random salt, so a password can be checked through verify_password but
    // not by comparing two hashes.
    EXPECT_NE(first, second);
    EXPECT_TRUE(verify_password(second, "senha"));
}

TEST(Passwords, MalformedStoredHashesNeverVerify) {
    const auto good = hash_password("senha");
    // Empty, plain text, cut in half, filler, and a header without salt or digest: each must give
    // false and not throw.
    for (const std::string& stored : {std::string(), std::string("senha"), good.substr(0, good.size() / 2),
                                      std::string(200, 'x'), std::string("$argon2id$v=19$m=65536")}) {
        EXPECT_FALSE(verify_password(stored, "senha")) << stored;
    }
}

TEST(Passwords, NonAsciiPasswordsRoundTrip) {
    const auto hash = hash_password("ação-çé✓");
    EXPECT_TRUE(verify_password(hash, "ação-çé✓"));
    EXPECT_FALSE(verify_password(hash, "acao-ce✓"));
}

}  // namespace
}  // namespace korvel::accounts
