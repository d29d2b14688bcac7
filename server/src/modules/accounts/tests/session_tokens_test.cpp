/*
 * Checks the helpers that make, hash and parse session tokens, with no store or clock involved.
 */
#include "modules/accounts/session_tokens.h"

#include <gtest/gtest.h>

#include <set>

#include "modules/accounts/sessions.h"

namespace korvel::accounts {
namespace {

TEST(SessionTokens, AreUrlSafeAndDoNotRepeat) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const auto token = new_session_token();
        // 32 bytes are 256 bits; at 6 bits a character, 42 characters carry 252 and one more
        // carries the last 4.
        ASSERT_EQ(token.size(), 43u);  // 32 bytes, base64 without padding
        EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos)
            << token;
        // insert reports false for a token seen before.
        EXPECT_TRUE(seen.insert(token).second);
    }
}

TEST(SessionTokens, HashIsSha256InHex) {
    // The FIPS 180-2 example message.
    EXPECT_EQ(hash_session_token("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const auto token = new_session_token();
    EXPECT_EQ(hash_session_token(token), hash_session_token(token));
    EXPECT_NE(hash_session_token(token), hash_session_token(token + "x"));
}

TEST(SessionTokens, BearerHeaderParsing) {
    struct Case {
        std::string header;
        std::optional<std::string> token;
    };
    // The scheme matches in any case and spaces around the token are dropped. At least one space
    // must part the two, and a scheme without a token gives nothing.
    const std::vector<Case> cases = {
        {"Bearer abc", "abc"},       {"bearer abc", "abc"},    {"  BEARER   abc  ", "abc"},
        {"Bearer ", std::nullopt},   {"Bearer", std::nullopt}, {"Basic abc", std::nullopt},
        {"Bearerabc", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [header, expected] : cases) {
        auto token = bearer_token(header);
        EXPECT_EQ(token ? std::optional<std::string>(*token) : std::nullopt, expected)
            << '"' << header << '"';
    }
}

}  // namespace
}  // namespace korvel::accounts
