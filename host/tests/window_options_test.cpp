/*
 * Checks how the JSON a page sends to open a window becomes WindowOptions, or an error text. Two
 * tests take complete requests, one for a toast with every flag given and one for a pop-out that
 * relies on the defaults. The last goes through requests that must be refused, each with the same
 * error prefix.
 */
#include <gtest/gtest.h>

#include "window/window_options.h"

namespace korvel::window {
namespace {

// json::parse throws on malformed text, so the cases have to be well-formed JSON; an error result
// then comes from windowOptionsFromJson alone.
Result<WindowOptions> parse(const char* json) { return windowOptionsFromJson(nlohmann::json::parse(json)); }

TEST(WindowOptions, ToastRequestKeepsEveryFlagAndItsPlace) {
    // Three details are checked along with the flags: the url gains its leading slash, 814.4
    // becomes the whole pixel 814, and the unknown member is ignored.
    const auto options = parse(R"({"label":"mtoast-call-7","url":"index.html?toast=1&kind=call","title":"Ana",
        "width":366,"height":132,"x":1536,"y":814.4,"resizable":false,"alwaysOnTop":true,"skipTaskbar":true,
        "focus":false,"transparent":true,"decorations":false,"unknown":1})");
    ASSERT_TRUE(options.ok()) << options.error();
    const auto& o = options.value();
    EXPECT_EQ(o.page, "/index.html?toast=1&kind=call");
    EXPECT_EQ(std::tie(o.width, o.height, *o.x, *o.y), std::make_tuple(366, 132, 1536, 814));
    EXPECT_FALSE(o.resizable);
    EXPECT_TRUE(o.alwaysOnTop && o.skipTaskbar && o.transparent);
    // center has to be false here because the request gives a position.
    EXPECT_FALSE(o.focus || o.decorations || o.center);
}

TEST(WindowOptions, PopOutDefaultsToAFocusedResizableFramelessWindow) {
    const auto options = parse(
        R"({"label":"conv-a b","url":"/index.html?popout=a%20b","title":"Geral","width":520,"height":720,
                  "minWidth":380,"minHeight":480})");
    ASSERT_TRUE(options.ok()) << options.error();
    const auto& o = options.value();
    EXPECT_EQ(o.label, "conv-a b");
    // The query stays percent-encoded, while the label above keeps its plain space.
    EXPECT_EQ(o.page, "/index.html?popout=a%20b");
    EXPECT_EQ(std::tie(o.minWidth, o.minHeight), std::make_tuple(380, 480));
    EXPECT_FALSE(o.x.has_value());
    EXPECT_TRUE(o.resizable && o.focus);
    EXPECT_FALSE(o.decorations || o.alwaysOnTop || o.skipTaskbar || o.transparent);
}

TEST(WindowOptions, RefusesWhatCannotBeAWindowOfThePackagedPage) {
    // Besides missing, empty and wrongly typed members, the cases cover an address on another
    // host, page names that only resemble index.html ("index.htmlx"), a width of 0, one too large
    // to accept (1e9), and x without y.
    const char* cases[] = {
        R"({"url":"index.html","title":"t","width":1,"height":1})",
        R"({"label":"","url":"index.html","title":"t","width":1,"height":1})",
        R"({"label":"x","url":"https://example.com/index.html","title":"t","width":1,"height":1})",
        R"({"label":"x","url":"index.htmlx","title":"t","width":1,"height":1})",
        R"({"label":"x","url":"other.html","title":"t","width":1,"height":1})",
        R"({"label":"x","url":"index.html","width":1,"height":1})",
        R"({"label":"x","url":"index.html","title":"t","height":1})",
        R"({"label":"x","url":"index.html","title":"t","width":0,"height":1})",
        R"({"label":"x","url":"index.html","title":"t","width":"520","height":1})",
        R"({"label":"x","url":"index.html","title":"t","width":1e9,"height":1})",
        R"({"label":"x","url":"index.html","title":"t","width":1,"height":1,"x":10})",
        R"({"label":"x","url":"index.html","title":"t","width":1,"height":1,"focus":"no"})",
        R"({"label":7,"url":"index.html","title":"t","width":1,"height":1})",
    };
    for (const char* json : cases) {
        const auto options = parse(json);
        ASSERT_FALSE(options.ok()) << json;
        EXPECT_TRUE(options.error().starts_with("argumento inválido: ")) << options.error();
    }
}

}  // namespace
}  // namespace korvel::window
