#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace korvel::conversations {

struct PictureSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// Width and height of a PNG or JPEG picture, read from its header; none for anything else.
std::optional<PictureSize> picture_size(const std::filesystem::path& file);

}  // namespace korvel::conversations
