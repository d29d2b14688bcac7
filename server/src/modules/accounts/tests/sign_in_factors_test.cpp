/*
 * Tests the pieces that sign-in factors are built from, each on its own: time-based codes, base32,
 * masking of addresses and phones, the resend limit and the sealing of secrets. No database is
 * involved. Times are passed in, so published vectors can be checked as they stand and a minute's
 * interval passes without waiting.
 */
#include <gtest/gtest.h>

#include "modules/accounts/masking.h"
#include "modules/accounts/resend_gate.h"
#include "modules/accounts/totp.h"
#include "util/secret_keys.h"

namespace korvel::accounts {
namespace {

Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// RFC 6238, appendix B (HMAC-SHA1, 8 digits).
TEST(Totp, MatchesThePublishedTestVectors) {
    const auto secret = bytes_of("12345678901234567890");
    const std::vector<std::pair<std::int64_t, std::string>> vectors = {
        {59, "94287082"},         {1111111109, "07081804"}, {1111111111, "14050471"},
        {1234567890, "89005924"}, {2000000000, "69279037"}, {20000000000, "65353130"},
    };
    for (const auto& [time, code] : vectors) {
        // Steps are 30 seconds long, so time 59 falls in step 1.
        EXPECT_EQ(totp_code(secret, totp_step(time), 8), code) << time;
        // Fewer digits drop the leading ones: 94287082 becomes 287082.
        EXPECT_EQ(totp_code(secret, totp_step(time)), code.substr(2)) << "six digits are the last six";
    }
}

TEST(Totp, AcceptsOneStepEitherSideAndEachStepOnce) {
    const auto secret = bytes_of("12345678901234567890");
    // 37037037 full steps of 30 seconds end at 1111111110, so this is one second into a step.
    const std::int64_t now = 1111111111;
    const auto step = totp_step(now);
    // The last argument is the last step already used. The answer is the step that matched, which
    // a caller keeps and hands in next time so that a code works once.
    EXPECT_EQ(totp_match(secret, totp_code(secret, step), now, 0), step);
    EXPECT_EQ(totp_match(secret, totp_code(secret, step - 1), now, 0), step - 1);
    EXPECT_EQ(totp_match(secret, totp_code(secret, step + 1), now, 0), step + 1);
    EXPECT_EQ(totp_match(secret, totp_code(secret, step - 2), now, 0), std::nullopt);
    EXPECT_EQ(totp_match(secret, totp_code(secret, step + 2), now, 0), std::nullopt);
    // The code is still inside the time window; only the remembered step turns it down.
    EXPECT_EQ(totp_match(secret, totp_code(secret, step), now, step), std::nullopt) << "already used";
    EXPECT_EQ(totp_match(secret, totp_code(secret, step - 1), now, step - 1), std::nullopt);
    EXPECT_EQ(totp_match(secret, "12345", now, 0), std::nullopt);
}

// RFC 4648, section 10 (without padding, which authenticator apps do without).
TEST(Base32, EncodesAndDecodesThePublishedVectors) {
    // Each character carries 5 bits: the 8 bits of "f" need two characters, while the 40 bits of
    // "fooba" fill eight exactly.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},
        {"f", "MY"},
        {"fo", "MZXQ"},
        {"foo", "MZXW6"},
        {"foob", "MZXW6YQ"},
        {"fooba", "MZXW6YTB"},
        {"foobar", "MZXW6YTBOI"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base32_encode(bytes_of(plain)), encoded);
        EXPECT_EQ(base32_decode(encoded), bytes_of(plain));
    }
    EXPECT_EQ(base32_decode("mzxw 6ytb oi=="), bytes_of("foobar")) << "lower case, spaces and padding";
    EXPECT_EQ(base32_decode("MZXW1"), std::nullopt) << "1 is not in the alphabet";
    const auto secret = new_totp_secret();
    EXPECT_EQ(base32_decode(base32_encode(secret)), secret);
}

TEST(Totp, TheAppAddressCarriesIssuerAccountAndSecret) {
    // The space in the account is escaped as %20 while the @ stays, and the secret travels as
    // unpadded base32.
    EXPECT_EQ(
        otpauth_url("Korvel", "ana maria@x.test", bytes_of("foobar")),
        "otpauth://totp/Korvel:ana%20maria@x.test?secret=MZXW6YTBOI&issuer=Korvel&algorithm=SHA1&digits=6"
        "&period=30");
}

TEST(Masking, ShowsEnoughToRecogniseAnAddress) {
    // The first and last characters stay and each one between becomes a dot: bruno.costa has 11
    // characters, so 9 dots. Names of one or two characters get three dots whatever their length,
    // and text without an @ is hidden entirely.
    const std::vector<std::pair<std::string, std::string>> emails = {
        {"bruno.costa@demo.korvel.test", "b•••••••••a@demo.korvel.test"},
        {"abc@x.org", "a•c@x.org"},
        {"ab@x.org", "a•••@x.org"},
        {"a@x.org", "a•••@x.org"},
        {"no-at-sign", "••••••"},
    };
    for (const auto& [address, masked] : emails) EXPECT_EQ(mask_email(address), masked) << address;
    // Only the last four digits show, and the mask is the same for long and short numbers. Five
    // digits are too few, as four of them would give nearly all away.
    const std::vector<std::pair<std::string, std::string>> phones = {
        {"+55 11 99810-1005", "•••• •••• 1005"},
        {"(11) 3322-4100", "•••• •••• 4100"},
        {"12345", "•••• ••••"},
        {"", "•••• ••••"},
    };
    for (const auto& [phone, masked] : phones) EXPECT_EQ(mask_phone(phone), masked) << phone;
}

TEST(ResendGate, LetsOneThroughPerIntervalAndKeyAndStaysBounded) {
    // An interval of 60 seconds, and room for two keys.
    ResendGate gate(std::chrono::seconds(60), 2);
    const auto start = ResendGate::Clock::now();
    EXPECT_EQ(gate.try_pass("a", start), std::nullopt);
    // A refusal carries the seconds still to wait: 60 - 1 = 59. Nothing means the caller may go
    // ahead.
    EXPECT_EQ(gate.try_pass("a", start + std::chrono::seconds(1)), 59);
    EXPECT_EQ(gate.try_pass("b", start), std::nullopt) << "keys are apart";
    EXPECT_EQ(gate.try_pass("a", start + std::chrono::seconds(60)), std::nullopt);
    // A third key arrives while a and b are held; it passes and is not refused for lack of room.
    EXPECT_EQ(gate.try_pass("c", start + std::chrono::seconds(61)), std::nullopt)
        << "full: a key is forgotten";
}

TEST(SecretKeys, SealedSecretsOpenOnlyWithTheirKeyAndUnaltered) {
    const SecretKeys keys(SecretKeys::Key{1, 2, 3});
    const auto key = keys.derive(1, "testtest");
    // The same master key and context with another number give a different key.
    EXPECT_NE(key, keys.derive(2, "testtest"));
    const auto sealed = seal(key, "segredo");
    EXPECT_EQ(sealed.find("segredo"), std::string::npos);
    EXPECT_EQ(unseal(key, sealed), "segredo");
    // A wrong key yields nothing at all, not garbled text.
    EXPECT_EQ(unseal(keys.derive(2, "testtest"), sealed), std::nullopt);
    auto altered = sealed;
    // Picks a digit that differs from the one there, so the text is sure to change while keeping
    // its length.
    altered.back() = altered.back() == '0' ? '1' : '0';
    EXPECT_EQ(unseal(key, altered), std::nullopt);
    EXPECT_EQ(unseal(key, "zz"), std::nullopt);
    // Equal input under one key hashes equally, so a stored hash can be compared; another key
    // gives another hash.
    EXPECT_EQ(keyed_hash(key, "123456789"), keyed_hash(key, "123456789"));
    EXPECT_NE(keyed_hash(key, "123456789"), keyed_hash(keys.derive(2, "testtest"), "123456789"));
}

}  // namespace
}  // namespace korvel::accounts
