/*
 * Checks how the page's content policy is put together and how it gets into the HTML. buildPolicy
 * turns script hashes and a nonce into one policy string, and applyPolicy writes that string and
 * the nonce into a page. The first tests use small made-up inputs with exact results; the last
 * runs the packaged index through both steps, with one nonce shared between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/asset_table.h"
#include "assets/content_policy.h"

namespace korvel::testing {
namespace {

using assets::applyPolicy;
using assets::buildPolicy;

// Cuts the policy at each "; ". At the last directive find() gives npos, which min() clamps to the
// size, so start ends past the end and the loop stops: "a; b" gives "a" (0 to 1), then "b" (3 to
// 4), then start is 6.
std::vector<std::string> directivesOf(const std::string& policy) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < policy.size()) {
        const auto end = std::min(policy.find("; ", start), policy.size());
        out.push_back(policy.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

TEST(ContentPolicy, HashesGoToScriptSrcAndTheNonceToStyleSrcOnly) {
    const std::string_view hashes[] = {"AAA=", "BBB="};
    const auto built = directivesOf(buildPolicy(hashes, "n0nce"));
    const auto base = directivesOf(std::string(assets::kBasePolicy));
    // Fatal on purpose, because the loop below indexes both lists with the same i.
    ASSERT_EQ(built.size(), base.size());
    for (std::size_t i = 0; i < base.size(); ++i) {
        if (base[i].starts_with("script-src ")) {
            EXPECT_EQ(built[i], "script-src 'self' 'sha256-AAA=' 'sha256-BBB='");
        } else if (base[i].starts_with("style-src ")) {
            EXPECT_EQ(built[i], "style-src 'self' 'unsafe-inline' 'nonce-n0nce'");
        } else {
            EXPECT_EQ(built[i], base[i]);
        }
    }
}

TEST(ContentPolicy, MetaRightAfterHeadAndNonceOnTheInlineStyle) {
    // The style attribute on the div and the script tag must come out unchanged; only the style
    // element gains a nonce.
    const std::string html =
        "<!doctype html><html><head><title>x</title><style>body{}</style><script>go()</script></head>"
        "<body><div style=\"x\"></div></body></html>";
    const auto page = applyPolicy(html, "default-src 'self'", "N1");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(*page,
              "<!doctype html><html><head><meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
              "'self'\"><title>x</title><style nonce=\"N1\">body{}</style><script>go()</script></head>"
              "<body><div style=\"x\"></div></body></html>");
}

TEST(ContentPolicy, PageWithoutHeadIsNotServed) {
    EXPECT_FALSE(applyPolicy("<html><body>x</body></html>", "p", "n").has_value());
}

TEST(ContentPolicy, PackagedIndexGetsThePolicyWithItsHashes) {
    const auto* entry = assets::findAsset(assets::packagedAssets(), "/index.html");
    ASSERT_NE(entry, nullptr);
    const auto policy = buildPolicy(assets::packagedScriptHashes(), "abc123");
    const auto page = applyPolicy(*assets::decompress(*entry), policy, "abc123");
    ASSERT_TRUE(page.has_value());
    EXPECT_NE(page->find("<head><meta http-equiv=\"Content-Security-Policy\" content=\"" + policy + "\">"),
              std::string::npos);
    EXPECT_NE(page->find("<style nonce=\"abc123\">"), std::string::npos);
    for (const auto hash : assets::packagedScriptHashes()) {
        EXPECT_NE(policy.find("'sha256-" + std::string(hash) + "'"), std::string::npos);
    }
}

}  // namespace
}  // namespace korvel::testing
