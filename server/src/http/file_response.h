#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <variant>

#include "http/message.h"

namespace korvel::http {

struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t length = 0;
};
struct WholeFile {};
struct Unsatisfiable {};

// What a Range header asks of a file of `size` bytes. One range of bytes is served as asked; anything else
// (several ranges, other units, a malformed header) gets the whole file, as the header is only a hint.
std::variant<WholeFile, ByteRange, Unsatisfiable> requested_range(std::optional<std::string_view> header,
                                                                  std::uint64_t size);

// The answer that sends `file` as `content_type`, whole (200) or the range asked for (206), or 416 for a
// range past its end. The body is streamed from the file when the answer is written, never held in memory.
Response file_response(const std::filesystem::path& file, std::uint64_t size, std::string_view content_type,
                       std::optional<std::string_view> range_header);

}  // namespace korvel::http
