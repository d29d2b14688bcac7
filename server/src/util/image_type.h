#pragma once

#include <optional>
#include <string_view>

namespace korvel {

struct ImageType {
    std::string_view content_type;
    std::string_view extension;
};

// The kind of picture the bytes begin with (PNG, JPEG, GIF or WebP), whatever a client called them; nothing
// for anything else (SVG included: it can carry scripts).
std::optional<ImageType> sniff_image(std::string_view head);
// The type of an extension `sniff_image` answers.
std::optional<ImageType> image_type_of_extension(std::string_view extension);

}  // namespace korvel
