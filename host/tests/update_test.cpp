/*
 * Covers the parts of a self-update that need no network: checking a signature, replacing the
 * program file, comparing versions and reading a release description. The signature tests run the
 * minisign command line tool in a temporary folder, so that tool has to be installed and on the
 * path. Keys and signatures are handed to verifyMinisign as Base64 of the whole files the tool
 * writes. The install test works on a real file in a temporary folder, and the version and
 * description tests are tables of inputs.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "update/install.h"
#include "update/minisign.h"
#include "update/release.h"

namespace korvel::update {
namespace {

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a missing file
// shows up in the caller's comparison.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The encoded length from libsodium counts a terminating NUL: three bytes of text need a buffer of
// 5, and 4 characters remain after pop_back().
std::string base64(const std::string& text) {
    std::string encoded(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(text.data()),
                      text.size(), sodium_base64_VARIANT_ORIGINAL);
    encoded.pop_back();  // the terminating NUL
    return encoded;
}

// Throw-away key pairs and signatures made by the minisign tool itself, as a release is signed.
class Minisign : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvel-minisign-XXXXXX").string();
        // mkdtemp creates the folder and writes its name over the X characters in place, so dir_
        // can only be set after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        makeKey("release");
        makeKey("other");
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before sign() starts the tool.
        std::ofstream(dir_ / "artifact", std::ios::binary) << content;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void makeKey(const std::string& name) {
        // -W makes a key without a password; otherwise the tool would stop and ask for one.
        const auto command = "minisign -G -W -p " + (dir_ / (name + ".pub")).string() + " -s " +
                             (dir_ / (name + ".key")).string() + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // `legacy` signs the content itself instead of its digest.
    std::string sign(const std::string& key, bool legacy = false) {
        // -t sets the trusted comment, which the signature also covers; a test below alters
        // exactly this text. Every call writes to the same artifact.minisig, so the content is
        // returned rather than the path, and an earlier signature stays usable after a later call.
        const auto command = "minisign -S " + std::string(legacy ? "-l " : "") + "-s " +
                             (dir_ / (key + ".key")).string() + " -m " + (dir_ / "artifact").string() +
                             " -t 'korvel 0.4.0' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return readFile(dir_ / "artifact.minisig");
    }
    // Encodes the whole .pub file, its comment line included, and not just the key line.
    std::string publicKey(const std::string& name) { return base64(readFile(dir_ / (name + ".pub"))); }

    const std::string content = "#!/bin/sh\necho nova versão\n";

  private:
    std::filesystem::path dir_;
};

TEST_F(Minisign, AcceptsTheReleaseKeysSignatureInBothForms) {
    for (const bool legacy : {false, true}) {
        const auto verified = verifyMinisign(content, base64(sign("release", legacy)), publicKey("release"));
        EXPECT_TRUE(verified.ok()) << (legacy ? "legacy: " : "prehashed: ") << verified.error();
    }
}

TEST_F(Minisign, RefusesTamperedContentForeignKeysAndAlteredComments) {
    const std::string signature = sign("release");
    std::string altered = signature;
    // The 12 characters are the length of "korvel 0.4.0", the comment given in sign(). The
    // replacement is equally long, so the rest of the signature file stays as it was.
    altered.replace(altered.find("korvel 0.4.0"), 12, "korvel 9.9.9");
    // Each row spoils one input and keeps the others valid, so a refusal can be traced to that
    // input. The first four rows after the tampered content cover the signature, the last two the
    // key.
    const struct {
        const char* what;
        std::string content, signature, key;
    } cases[] = {
        {"tampered content", content + " ", base64(signature), publicKey("release")},
        {"another key's signature", content, base64(sign("other")), publicKey("release")},
        {"altered trusted comment", content, base64(altered), publicKey("release")},
        {"signature not Base64", content, "!!!", publicKey("release")},
        {"signature of two lines", content, base64("untrusted comment: x\nRWQ=\n"), publicKey("release")},
        {"key not Base64", content, base64(signature), "???"},
        {"empty key", content, base64(signature), ""},
    };
    for (const auto& c : cases) {
        const auto verified = verifyMinisign(c.content, c.signature, c.key);
        EXPECT_FALSE(verified.ok()) << c.what;
    }
}

TEST(Install, ReplacesTheProgramWholeAndExecutableLeavingNothingBeside) {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel-install-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    const auto program = dir / "korvel";
    std::ofstream(program) << "old";
    ASSERT_TRUE(replaceExecutable(program, "#!/bin/sh\nexit 0\n").ok());
    EXPECT_EQ(readFile(program), "#!/bin/sh\nexit 0\n");
    // Masked to the permission bits and compared with 0755: the owner may write, everybody may
    // read and run.
    EXPECT_EQ(std::filesystem::status(program).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0755));
    // Counts the entries in the folder. Only the program may be left, so a temporary file that
    // stayed behind would make this 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);

    // The parent folder does not exist, so the new file cannot be created and the error text has
    // to say so.
    const auto failed = replaceExecutable(dir / "missing" / "korvel", "x");
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().starts_with("não foi possível criar ")) << failed.error();
    std::filesystem::remove_all(dir);
}

TEST(Versions, CompareByNumbersThenPreRelease) {
    // order is 1 when a is newer, -1 when it is older and 0 when they are equal. "0.3.10" against
    // "0.3.9" gives 1 because 10 and 9 are compared as numbers; as text the result would be
    // reversed. A leading v and a build suffix do not count, and a pre-release comes before its
    // release.
    const struct {
        const char *a, *b;
        int order;
    } cases[] = {
        {"0.3.8", "0.3.8", 0},       {"0.3.9", "0.3.8", 1},           {"0.3.10", "0.3.9", 1},
        {"0.4.0", "0.3.99", 1},      {"1.0.0", "0.99.99", 1},         {"v0.3.8", "0.3.8", 0},
        {"0.4.0-beta", "0.4.0", -1}, {"0.4.0-rc.2", "0.4.0-rc.1", 1}, {"0.3.8+build7", "0.3.8", 0},
    };
    for (const auto& c : cases) {
        const auto order = compareVersions(c.a, c.b);
        ASSERT_TRUE(order.ok()) << c.a << " " << c.b;
        EXPECT_EQ(order.value(), c.order) << c.a << " vs " << c.b;
    }
    // Too few or too many parts, letters, an empty part and a dash with nothing after it are
    // errors, not versions that compare as older.
    for (const char* bad : {"", "0.3", "0.3.8.1", "a.b.c", "0.3.8-", "0..8"}) {
        EXPECT_FALSE(compareVersions(bad, "0.3.8").ok()) << bad;
    }
}

TEST(ReleaseDescription, TakesThisPlatformsArtifactAndTheOptionalTexts) {
    // Two platforms are listed so that taking the wrong one would show in the url and signature.
    // The relative url comes back as written.
    const auto release = parseRelease(R"({"version":"0.4.0","notes":"Correções","pub_date":"2026-12-01",
        "platforms":{"windows-x86_64":{"url":"korvel.msi","signature":"w"},
                     "linux-x86_64":{"url":"korvel-0.4.0","signature":"c2ln"}}})");
    ASSERT_TRUE(release.ok()) << release.error();
    EXPECT_EQ(release.value().version, "0.4.0");
    EXPECT_EQ(release.value().notes, "Correções");
    EXPECT_EQ(release.value().date, "2026-12-01");
    EXPECT_EQ(release.value().url, "korvel-0.4.0");
    EXPECT_EQ(release.value().signature, "c2ln");

    // Without notes and pub_date the description is still valid, and both fields are empty
    // strings.
    const auto bare =
        parseRelease(R"({"version":"0.4.0","platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})");
    ASSERT_TRUE(bare.ok()) << bare.error();
    EXPECT_TRUE(bare.value().notes.empty() && bare.value().date.empty());
}

TEST(ReleaseDescription, RefusesDescriptionsItCannotInstallFrom) {
    // In order: no JSON, no object, no version, a version that is not numeric, no entry for this
    // platform, no signature, and notes of the wrong type. The last shows that an optional text
    // may be absent but not malformed.
    for (const char* json : {
             "not json",
             "[]",
             R"({"platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})",
             R"({"version":"latest","platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})",
             R"({"version":"0.4.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})",
             R"({"version":"0.4.0","platforms":{"linux-x86_64":{"url":"u"}}})",
             R"({"version":"0.4.0","notes":7,"platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})",
         }) {
        EXPECT_FALSE(parseRelease(json).ok()) << json;
    }
}

}  // namespace
}  // namespace korvel::update
