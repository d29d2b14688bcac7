/*
 * Builds the content-security policy for a page load and writes it into the HTML. The base policy
 * is split into directives, script hashes and the nonce are appended to theirs, and the parts are
 * joined again. The nonce given to buildPolicy must also go to applyPolicy.
 */
#include "assets/content_policy.h"

#include <algorithm>
#include <vector>

namespace korvel::assets {
namespace {

std::vector<std::string> splitDirectives(std::string_view policy) {
    std::vector<std::string> directives;
    std::size_t start = 0;
    // With "a; b;" the last round starts at the very end and yields an empty piece, which is
    // dropped.
    while (start <= policy.size()) {
        const auto end = std::min(policy.find(';', start), policy.size());
        auto directive = policy.substr(start, end - start);
        while (directive.starts_with(' ')) directive.remove_prefix(1);
        while (directive.ends_with(' ')) directive.remove_suffix(1);
        if (!directive.empty()) directives.emplace_back(directive);
        start = end + 1;
    }
    return directives;
}

void appendSources(std::vector<std::string>& directives, std::string_view name,
                   const std::vector<std::string>& sources) {
    for (auto& directive : directives) {
        // The space after the name keeps "script-src" from matching a longer name such as
        // "script-src-elem". Without a matching directive nothing is added.
        if (directive == name || directive.starts_with(std::string(name) + ' ')) {
            for (const auto& source : sources) directive += ' ' + source;
            return;
        }
    }
}

}  // namespace

std::string buildPolicy(std::span<const std::string_view> scriptHashes, std::string_view nonce) {
    auto directives = splitDirectives(kBasePolicy);
    std::vector<std::string> hashSources;
    for (const auto hash : scriptHashes) hashSources.push_back("'sha256-" + std::string(hash) + "'");
    appendSources(directives, "script-src", hashSources);
    // Once style-src has a nonce, browsers ignore its 'unsafe-inline', so an inline style needs
    // the attribute that applyPolicy adds.
    appendSources(directives, "style-src", {"'nonce-" + std::string(nonce) + "'"});

    std::string policy;
    for (const auto& directive : directives) {
        if (!policy.empty()) policy += "; ";
        policy += directive;
    }
    return policy;
}

std::optional<std::string> applyPolicy(std::string_view html, std::string_view policy,
                                       std::string_view nonce) {
    constexpr std::string_view kHead = "<head>";
    const auto head = html.find(kHead);
    if (head == std::string_view::npos) return std::nullopt;

    std::string page(html);
    // The style tag comes after <head>, so its offset is found before the meta shifts the text.
    const auto style = page.find("<style", head);
    // Offset 6 is the length of "<style", which puts the attribute right after the tag name; only
    // the first such tag gets it.
    if (style != std::string::npos) page.insert(style + 6, " nonce=\"" + std::string(nonce) + "\"");
    // The head offset still holds because the nonce went in after it. The policy's own single
    // quotes fit inside the double-quoted attribute.
    page.insert(head + kHead.size(),
                "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(policy) + "\">");
    return page;
}

}  // namespace korvel::assets
