/*
 * Checks which request paths the static file handler turns into files and which headers it sends
 * with them. SetUp builds a small site with a secret beside it and links leading in and out.
 * resolve maps a request path to a real file or to nothing, and load then takes that file together
 * with the request path.
 */
#include "http/static_files.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace korvel::http {
namespace {

namespace fs = std::filesystem;

class StaticFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = sandbox_.path() / "dist";
        sandbox_.write("dist/index.html", "<!doctype html>");
        sandbox_.write("dist/assets/app-1a2b.js", "console.log(1)");
        sandbox_.write("dist/sounds/ding dong.mp3", "ID3");
        sandbox_.write("dist/.env", "SECRET=1");
        sandbox_.write("secret.txt", "top secret");
        // The two links below lead out of the root, one straight to the secret and one through a
        // directory, while home.html points to a file inside it.
        fs::create_symlink(sandbox_.path() / "secret.txt", root_ / "linked-secret.txt");
        fs::create_directory_symlink(sandbox_.path(), root_ / "escape");
        fs::create_symlink(root_ / "index.html", root_ / "home.html");
    }

    korvel::testing::TempDir sandbox_;
    fs::path root_;
};

TEST_F(StaticFilesTest, ResolvesFilesBelowTheRoot) {
    StaticFiles files(root_);
    // resolve returns paths with links followed, and the temporary directory may itself lie behind
    // a link, so the expected paths start from the real root.
    const auto real_root = fs::canonical(root_);
    struct Case {
        std::string request;
        fs::path expected;
    };
    // Repeated slashes count as one, and %20 is decoded before the file is looked up.
    const std::vector<Case> cases = {
        {"/", real_root / "index.html"},
        {"/index.html", real_root / "index.html"},
        {"/assets/app-1a2b.js", real_root / "assets/app-1a2b.js"},
        {"//assets//app-1a2b.js", real_root / "assets/app-1a2b.js"},
        {"/sounds/ding%20dong.mp3", real_root / "sounds/ding dong.mp3"},
        {"/home.html", real_root / "index.html"},  // a link that stays inside is fine
    };
    for (const auto& [request, expected] : cases) {
        EXPECT_EQ(files.resolve(request), expected) << request;
    }
}

TEST_F(StaticFilesTest, RefusesEverythingThatLeavesTheRootOrIsNotAFile) {
    StaticFiles files(root_);
    // Climbing out is refused plainly and percent-encoded, and so is following a link that leaves
    // the root. An encoded slash is refused even where the decoded path names a real file, as in
    // /assets%2fapp-1a2b.js. The rest are a dot file, an encoded NUL, broken escapes, directories,
    // a missing file and paths without a leading slash.
    for (const char* request : {
             "/../secret.txt",
             "/assets/../../secret.txt",
             "/%2e%2e/secret.txt",
             "/%2E%2E/secret.txt",
             "/assets/..%2f..%2fsecret.txt",
             "/assets%2fapp-1a2b.js",
             "/..%5csecret.txt",
             "/escape/secret.txt",
             "/linked-secret.txt",
             "/.env",
             "/index.html%00.js",
             "/%zz",
             "/%2",
             "/assets",
             "/assets/",
             "/missing.js",
             "index.html",
             "",
         }) {
        EXPECT_EQ(files.resolve(request), std::nullopt) << request;
    }
}

TEST_F(StaticFilesTest, AssetsAreCachedForeverAndEverythingElseRevalidated) {
    StaticFiles files(root_);
    // The request path is passed along with the file found for it. The result of resolve is used
    // unchecked, as SetUp wrote this file.
    auto asset = StaticFiles::load(*files.resolve("/assets/app-1a2b.js"), "/assets/app-1a2b.js");
    ASSERT_TRUE(asset.file);
    EXPECT_EQ(asset.file->length, std::string_view("console.log(1)").size());
    EXPECT_EQ(asset.header("Content-Type"), "text/javascript; charset=utf-8");
    // A file under /assets/ may be kept without asking again, while the index page below must be
    // checked each time.
    EXPECT_NE(asset.header("Cache-Control")->find("immutable"), std::string::npos);

    auto index = StaticFiles::load(*files.resolve("/"), "/");
    EXPECT_EQ(index.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(index.header("Cache-Control"), "no-cache");
}

TEST(StaticContentTypes, ByExtensionIgnoringCase) {
    struct Case {
        const char* file;
        const char* type;
    };
    // a.SVG shows that case is ignored. A name without an extension and an unknown extension both
    // fall back to plain binary data.
    for (const auto& [file, type] : std::vector<Case>{{"a.css", "text/css; charset=utf-8"},
                                                      {"a.SVG", "image/svg+xml"},
                                                      {"a.png", "image/png"},
                                                      {"a.mp3", "audio/mpeg"},
                                                      {"a.woff2", "font/woff2"},
                                                      {"a.json", "application/json"},
                                                      {"favicon.ico", "image/x-icon"},
                                                      {"README", "application/octet-stream"},
                                                      {"a.exe", "application/octet-stream"}}) {
        EXPECT_EQ(StaticFiles::content_type(file), type) << file;
    }
}

}  // namespace
}  // namespace korvel::http
