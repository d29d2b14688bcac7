/*
 * Recognises a picture by its leading bytes and maps an extension back to its content type, both
 * from the same four constants, so the two answers agree.
 */
#include "util/image_type.h"

#include <array>

namespace korvel {
namespace {

constexpr ImageType kPng{"image/png", "png"};
constexpr ImageType kJpeg{"image/jpeg", "jpg"};
constexpr ImageType kGif{"image/gif", "gif"};
constexpr ImageType kWebp{"image/webp", "webp"};

}  // namespace

std::optional<ImageType> sniff_image(std::string_view head) {
    using namespace std::string_view_literals;
    if (head.starts_with("\x89PNG\r\n\x1a\n"sv)) return kPng;
    if (head.starts_with("\xFF\xD8\xFF"sv)) return kJpeg;
    if (head.starts_with("GIF87a"sv) || head.starts_with("GIF89a"sv)) return kGif;
    // RIFF also wraps other formats, so bytes 8 to 11 must say WEBP. The size test comes first
    // because substr throws when it starts past the end.
    if (head.size() >= 12 && head.starts_with("RIFF"sv) && head.substr(8, 4) == "WEBP"sv) return kWebp;
    return std::nullopt;
}

std::optional<ImageType> image_type_of_extension(std::string_view extension) {
    for (const auto& type : std::array{kPng, kJpeg, kGif, kWebp}) {
        if (type.extension == extension) return type;
    }
    return std::nullopt;
}

}  // namespace korvel
