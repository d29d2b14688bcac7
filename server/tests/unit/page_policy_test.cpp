#include "http/page_policy.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "util/clock.h"

namespace korvel {
namespace {

TEST(PagePolicy, AddsTheHashOfEachInlineScriptAndRefusesFraming) {
    const std::string page =
        "<html><head><script>alert(1)</script><SCRIPT type=\"module\" src=\"/assets/app.js\"></SCRIPT>"
        "<script>\n      (function () {})();\n    </script></head><body></body></html>";
    EXPECT_EQ(
        http::page_policy("default-src 'self'; script-src 'self'; object-src 'none'", page),
        "default-src 'self'; script-src 'self' 'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI=' "
        "'sha256-nossor7pLk7xso6ZIscU1OtzHZAZ7HStCREYDVns7fk='; object-src 'none'; frame-ancestors 'none'");
    EXPECT_EQ(http::page_policy("script-src 'self';", "<p>sem scripts</p>"),
              "script-src 'self'; frame-ancestors 'none'");
    EXPECT_EQ(http::page_policy("script-src 'self'", "<script>sem fim"),
              "script-src 'self'; frame-ancestors 'none'")
        << "an unclosed script is no script the browser runs whole";
}

TEST(PagePolicy, FollowsThePageWhenItsFileChanges) {
    testing::TempDir folder;
    http::PagePolicies policies("script-src 'self'");
    const auto page = folder.write("index.html", "<script>a()</script>");
    const auto first = policies.of(page);
    EXPECT_EQ(first, http::page_policy("script-src 'self'", "<script>a()</script>"));
    EXPECT_EQ(policies.of(page), first);

    // A rebuilt UI: another script, another size.
    folder.write("index.html", "<script>changed()</script>");
    EXPECT_EQ(policies.of(page), http::page_policy("script-src 'self'", "<script>changed()</script>"));
    EXPECT_EQ(policies.of(folder.path() / "missing.html"), "script-src 'self'; frame-ancestors 'none'")
        << "a page gone between resolving and reading gets the policy of an empty page";
}

// The mail's date header and the security notices write their times the same way.
TEST(UtcText, WritesAnInstantInUtc) {
    EXPECT_EQ(utc_text(0, "%a, %d %b %Y %H:%M:%S +0000"), "Thu, 01 Jan 1970 00:00:00 +0000");
    EXPECT_EQ(utc_text(1797452100999, "%d/%m/%Y às %H:%M (UTC)"), "16/12/2026 às 20:15 (UTC)");
}

}  // namespace
}  // namespace korvel
