/*
 * Builds a WindowOptions either from the startup spec or from the JSON arguments of open_window.
 * The small readers for text, flags and pixels share one contract: a Failure for a wrong type or
 * range, an empty optional for an absent or null member, otherwise the value.
 * windowOptionsFromJson runs them in a fixed order and returns at the first failure, so one call
 * reports one problem and no half-filled options get out.
 */
#include "window/window_options.h"

#include <cmath>

namespace korvel::window {
namespace {

// Bounds sizes from above and positions on both sides, so x and y may run from -16384 to 16384.
constexpr int kLargestSide = 16384;
constexpr std::string_view kPage = "index.html";

Failure invalid(const std::string& reason) { return Failure{"argumento inválido: " + reason}; }

template <class T>
using Field = Result<std::optional<T>>;

// find gives end() when args is not an object, so an array is reported as a missing member instead
// of throwing.
Field<std::string> text(const nlohmann::json& args, const char* name) {
    const auto member = args.find(name);
    if (member == args.end() || member->is_null()) return std::optional<std::string>();
    if (!member->is_string()) return invalid(std::string(name) + " deve ser texto");
    return std::optional<std::string>(member->get<std::string>());
}

Field<bool> flag(const nlohmann::json& args, const char* name) {
    const auto member = args.find(name);
    if (member == args.end() || member->is_null()) return std::optional<bool>();
    if (!member->is_boolean()) return invalid(std::string(name) + " deve ser booleano");
    return std::optional<bool>(member->get<bool>());
}

// Logical pixels; fractions are rounded, as the page may compute them.
Field<int> pixels(const nlohmann::json& args, const char* name, int least) {
    const auto member = args.find(name);
    if (member == args.end() || member->is_null()) return std::optional<int>();
    if (!member->is_number()) return invalid(std::string(name) + " deve ser número");
    // Rounding comes before the range check: with a least of 1, 0.5 becomes 1 and passes, while
    // 0.4 becomes 0 and is refused.
    const double value = std::round(member->get<double>());
    // This must precede the cast, as converting NaN or an out-of-range double to int is undefined.
    // NaN would slip past both comparisons, hence isfinite.
    if (!std::isfinite(value) || value < least || value > kLargestSide) {
        return invalid(std::string(name) + " fora dos limites");
    }
    return std::optional<int>(static_cast<int>(value));
}

// Every window shows the packaged page; only its query differs.
Result<std::string> packagedPage(const std::string& url) {
    std::string_view rest = url;
    if (rest.starts_with('/')) rest.remove_prefix(1);
    if (!rest.starts_with(kPage)) return invalid("url deve ser a página do pacote");
    rest.remove_prefix(kPage.size());
    // Only a query may follow the page name: index.html?a=1 passes, index.html.bak and
    // index.html#top do not.
    if (!rest.empty() && !rest.starts_with('?')) return invalid("url deve ser a página do pacote");
    // The result has one leading slash whether or not the url came with it; //index.html was
    // refused above, since just one slash is stripped.
    return "/" + url.substr(url.starts_with('/') ? 1 : 0);
}

}  // namespace

WindowOptions mainWindowOptions(const app::WindowSpec& spec) {
    WindowOptions options;
    options.label = spec.label;
    options.page = spec.page;
    options.title = spec.title;
    options.width = spec.width;
    options.height = spec.height;
    options.minWidth = spec.minWidth;
    options.minHeight = spec.minHeight;
    options.center = true;
    return options;
}

Result<WindowOptions> windowOptionsFromJson(const nlohmann::json& args) {
    WindowOptions options;
    const auto label = text(args, "label");
    const auto url = text(args, "url");
    const auto title = text(args, "title");
    // All three types are checked before presence, so a numeric title is reported even when label
    // is missing too.
    for (const auto* field : {&label, &url, &title}) {
        if (!field->ok()) return Failure{field->error()};
    }
    // An empty label counts as missing, whereas an empty title is accepted.
    if (!label.value() || label.value()->empty()) return invalid("label ausente");
    if (!url.value()) return invalid("url ausente");
    if (!title.value()) return invalid("title ausente");
    options.label = *label.value();
    options.title = *title.value();
    const auto page = packagedPage(*url.value());
    if (!page.ok()) return Failure{page.error()};
    options.page = page.value();

    struct Size {
        const char* name;
        int least;
        bool required;
        int* into;
    };
    const Size sizes[] = {{"width", 1, true, &options.width},
                          {"height", 1, true, &options.height},
                          {"minWidth", 0, false, &options.minWidth},
                          {"minHeight", 0, false, &options.minHeight}};
    for (const auto& size : sizes) {
        const auto value = pixels(args, size.name, size.least);
        if (!value.ok()) return Failure{value.error()};
        // An absent minWidth or minHeight keeps its default of 0, which means it was not given.
        if (value.value()) {
            *size.into = *value.value();
        } else if (size.required) {
            return invalid(std::string(size.name) + " ausente");
        }
    }
    // The whole optional is copied, so an absent coordinate stays unset instead of becoming 0.
    for (auto [name, into] : {std::pair{"x", &options.x}, std::pair{"y", &options.y}}) {
        const auto value = pixels(args, name, -kLargestSide);
        if (!value.ok()) return Failure{value.error()};
        *into = value.value();
    }
    if (options.x.has_value() != options.y.has_value()) return invalid("x e y vêm juntos");

    const std::pair<const char*, bool*> flags[] = {
        {"center", &options.center},           {"resizable", &options.resizable},
        {"decorations", &options.decorations}, {"alwaysOnTop", &options.alwaysOnTop},
        {"skipTaskbar", &options.skipTaskbar}, {"focus", &options.focus},
        {"transparent", &options.transparent},
    };
    // An absent flag leaves the default from WindowOptions in place, so resizable stays true
    // unless the page sends false.
    for (const auto& [name, into] : flags) {
        const auto value = flag(args, name);
        if (!value.ok()) return Failure{value.error()};
        if (value.value()) *into = *value.value();
    }
    return options;
}

}  // namespace korvel::window
