/*
 * Checks the packaged assets against the fixture folder they are expected to mirror: paths,
 * decompressed bytes, script hashes and content types. The expected values are worked out from the
 * files on disk, so the tests follow the fixture's contents, though a few file names are spelled
 * out. The last test passes good and bad tables to buildEmbeddedConfig, which has to refuse the
 * bad ones.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/embedded_config.h"
#include "assets/asset_table.h"
#include "assets/content_type.h"

namespace korvel::testing {
namespace {

namespace fs = std::filesystem;
using assets::AssetEntry;

const fs::path kFixture = KORVEL_FIXTURE_DIST;

// A file that cannot be opened yields an empty string, so a wrong name shows up as a mismatch in
// the caller.
std::string fixtureBytes(const fs::path& relative) {
    std::ifstream in(kFixture / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Hashes the raw bytes and encodes the 32-byte digest as 44 base64 characters, the form
// packagedScriptHashes is compared in.
std::string sha256Base64(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
        .toBase64()
        .toStdString();
}

TEST(AssetTable, EveryFixtureFileIsPackagedUnderItsPathAndDecompressesToItsBytes) {
    std::vector<std::string> onDisk;
    for (const auto& entry : fs::recursive_directory_iterator(kFixture)) {
        if (entry.is_regular_file())
            onDisk.push_back("/" + fs::relative(entry.path(), kFixture).generic_string());
    }
    // Equal counts, together with finding each disk path below, rule out extra packaged entries.
    ASSERT_EQ(assets::packagedAssets().size(), onDisk.size());
    for (const auto& path : onDisk) {
        SCOPED_TRACE(path);
        const AssetEntry* entry = assets::findAsset(assets::packagedAssets(), path);
        ASSERT_NE(entry, nullptr);
        const auto bytes = assets::decompress(*entry);
        ASSERT_TRUE(bytes.has_value());
        // The leading slash has to go: joining kFixture with an absolute path would discard
        // kFixture.
        EXPECT_EQ(*bytes, fixtureBytes(path.substr(1)));
    }
}

TEST(AssetTable, LookupIsByExactPathOnly) {
    // Covers a missing slash, other case, a trailing slash, folders, a longer name, an unresolved
    // parent step and a bare prefix such as /a.
    for (const char* path : {"", "/", "index.html", "/INDEX.HTML", "/index.html/", "/assets", "/assets/",
                             "/assets/lazy", "/assets/index-3f2a1c.js.map", "/../index.html", "/zzz", "/a"}) {
        EXPECT_EQ(assets::findAsset(assets::packagedAssets(), path), nullptr) << path;
    }
    EXPECT_EQ(assets::findAsset({}, "/index.html"), nullptr);
}

TEST(AssetTable, DamagedBytesDoNotDecompress) {
    const AssetEntry* index = assets::findAsset(assets::packagedAssets(), "/index.html");
    ASSERT_NE(index, nullptr);
    const std::string truncated(index->compressed.substr(0, index->compressed.size() / 2));
    EXPECT_FALSE(assets::decompress({index->path, truncated, index->size}).has_value());
    // The compressed bytes are intact here; a declared size one too large is enough to be refused.
    EXPECT_FALSE(assets::decompress({index->path, index->compressed, index->size + 1}).has_value());
}

TEST(AssetTable, HashesCoverEveryScriptModuleAndTheInlineScript) {
    std::vector<std::string> expected = {sha256Base64(fixtureBytes("assets/index-3f2a1c.js")),
                                         sha256Base64(fixtureBytes("assets/lazy/greet-77aa01.js"))};
    const std::string html = fixtureBytes("index.html");
    // Finds the end of an opening tag without attributes. With the tag at offset 100 its '>' is at
    // 107, so the script starts at 108; whitespace inside the tags is part of the hash.
    const auto open = html.find('>', html.find("<script>")) + 1;
    expected.push_back(sha256Base64(html.substr(open, html.find("</script>", open) - open)));

    std::vector<std::string> packaged(assets::packagedScriptHashes().begin(),
                                      assets::packagedScriptHashes().end());
    // Only the expected list is sorted, so the packaged hashes must already be in ascending order,
    // with no extras or duplicates.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(packaged, expected);
}

TEST(ContentType, ChosenByExtension) {
    // The LICENSE case has a dot in its folder name, which must not be taken for an extension.
    const std::pair<const char*, const char*> cases[] = {
        {"/index.html", "text/html"},          {"/assets/a-1.js", "text/javascript"},
        {"/assets/a.css", "text/css"},         {"/assets/ding.mp3", "audio/mpeg"},
        {"/assets/f.woff2", "font/woff2"},     {"/icon.png", "image/png"},
        {"/assets/x.svg", "image/svg+xml"},    {"/assets/v1.0/LICENSE", "application/octet-stream"},
        {"/assets/Ringtone.wav", "audio/wav"}, {"/noext", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(assets::contentTypeFor(path), type) << path;
}

TEST(EmbeddedConfig, RefusesATableThatCannotServeTheStartPage) {
    const std::string_view hash[] = {"abc"};
    // Out of order because /assets sorts before /index.html. One hash is supplied so that the
    // table alone can cause the refusal.
    const AssetEntry unsorted[] = {{"/index.html", "", 0}, {"/assets/a.js", "", 0}};
    const AssetEntry noIndex[] = {{"/assets/a.js", "", 0}};

    EXPECT_FALSE(app::buildEmbeddedConfig(unsorted, hash).ok());
    EXPECT_FALSE(app::buildEmbeddedConfig(noIndex, hash).ok());
    EXPECT_FALSE(app::buildEmbeddedConfig(assets::packagedAssets(), {}).ok());

    const auto config = app::buildEmbeddedConfig(assets::packagedAssets(), assets::packagedScriptHashes());
    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_EQ(config.value().mainWindow.label, "main");
    // Two script modules plus the inline script of index.html.
    EXPECT_EQ(config.value().scriptHashes.size(), 3u);
}

}  // namespace
}  // namespace korvel::testing
