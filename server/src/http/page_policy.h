#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace korvel::http {

// The Content-Security-Policy of an HTML page of ours: `base` with the SHA-256 of each inline script of
// `html` added to its script-src, and no framing by any other page.
std::string page_policy(std::string_view base, std::string_view html);

// The policies of the pages served from a folder, each worked out once and again only when its file changes
// (a rebuilt UI needs no restart). Safe to call from several threads.
class PagePolicies {
  public:
    explicit PagePolicies(std::string base) : base_(std::move(base)) {}

    // The policy of the HTML page `file`; the file is read only when it is new or has changed.
    std::string of(const std::filesystem::path& file);

  private:
    struct Entry {
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        std::string policy;
    };
    // A UI folder holds a handful of pages; past this many the cache starts over rather than grow.
    static constexpr std::size_t kMaxPages = 64;

    const std::string base_;
    std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace korvel::http
