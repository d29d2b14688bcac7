#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "http/message.h"

namespace korvel::http {

// The built web UI, served from one folder. Nothing outside that folder can be reached: not with "..", not
// with encoded dots or slashes, not through a symbolic link that points out of it.
class StaticFiles {
  public:
    // Throws std::filesystem::filesystem_error when the root does not exist.
    explicit StaticFiles(const std::filesystem::path& root);

    // The file a request path names ("/" names index.html), or nothing when it is missing or refused.
    std::optional<std::filesystem::path> resolve(std::string_view request_path) const;

    // Reads the file (blocking) and builds the answer with its content type and caching rule.
    // The answer for a resolved file (the one byte range asked for, if any), streamed when written.
    static Response load(const std::filesystem::path& file, std::string_view request_path,
                         std::optional<std::string_view> range = std::nullopt);

    static std::string_view content_type(const std::filesystem::path& file);

  private:
    std::filesystem::path root_;
};

}  // namespace korvel::http
