/*
 * Works out the Content-Security-Policy of an HTML page from its text: `inline_scripts` cuts out
 * the scripts, and `page_policy` hashes them and rebuilds the base policy around the hashes.
 * `PagePolicies::of` puts a cache in front, keyed by path and checked against modification time
 * and size. The mutex is held only around the map, so two threads may work out the same page at
 * once.
 */
#include "http/page_policy.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "util/sodium.h"
#include "util/text.h"

namespace korvel::http {
namespace {

// The contents of the page's <script> elements without a src attribute, byte for byte as the browser hashes
// them.
std::vector<std::string_view> inline_scripts(std::string_view html) {
    std::vector<std::string_view> scripts;
    // Tags are searched in a lower-cased copy to match in any case, but the text is cut from
    // `html`, since the hash must cover the original bytes.
    const auto lower = text::ascii_lower(html);
    std::size_t at = 0;
    while ((at = lower.find("<script", at)) != std::string::npos) {
        const auto tag_end = lower.find('>', at);
        if (tag_end == std::string::npos) break;
        const auto close = lower.find("</script", tag_end);
        if (close == std::string::npos) break;
        const std::string_view tag(lower.data() + at, tag_end - at);
        if (tag.find(" src=") == std::string_view::npos) {
            scripts.push_back(html.substr(tag_end + 1, close - tag_end - 1));
        }
        // Resumes at the closing tag, so that text inside a script is not taken for another
        // opening tag.
        at = close;
    }
    return scripts;
}

}  // namespace

std::string page_policy(std::string_view base, std::string_view html) {
    std::string hashes;
    for (const auto script : inline_scripts(html)) {
        hashes += " 'sha256-" + accounts::base64(accounts::sha256(script)) + "'";
    }
    std::string policy;
    std::size_t start = 0;
    while (start < base.size()) {
        auto end = base.find(';', start);
        if (end == std::string_view::npos) end = base.size();
        const auto directive = text::trim(base.substr(start, end - start));
        if (!directive.empty()) {
            if (!policy.empty()) policy += "; ";
            policy += directive;
            // The space keeps "script-src-elem" from matching. A base without script-src gets no
            // hashes.
            if (directive == "script-src" || directive.starts_with("script-src ")) policy += hashes;
        }
        start = end + 1;
    }
    if (!policy.empty()) policy += "; ";
    return policy + "frame-ancestors 'none'";
}

std::string PagePolicies::of(const std::filesystem::path& file) {
    std::error_code failure;
    // Taken before the file is read: if it changes in between, the entry carries the old stamp and
    // the next call works the policy out again.
    const auto modified = std::filesystem::last_write_time(file, failure);
    const auto size = failure ? 0 : std::filesystem::file_size(file, failure);
    const auto key = file.string();
    // Without a time and size there is nothing to compare later, so such a file neither uses nor
    // fills the cache.
    if (!failure) {
        const std::lock_guard lock(mutex_);
        const auto found = entries_.find(key);
        if (found != entries_.end() && found->second.modified == modified && found->second.size == size) {
            return found->second.policy;
        }
    }
    std::ifstream in(file, std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto policy = page_policy(base_, html);
    if (!failure) {
        const std::lock_guard lock(mutex_);
        // Replacing a known page's entry does not grow the map, so only a new page can clear it.
        if (entries_.size() >= kMaxPages && !entries_.contains(key)) entries_.clear();
        entries_[key] = Entry{modified, size, policy};
    }
    return policy;
}

}  // namespace korvel::http
