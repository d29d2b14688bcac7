/*
 * Reads a picture's width and height from the start of its file without decoding the image. The
 * bytes are tried as PNG, then as JPEG; anything else, or a size that is not positive, gives no
 * result.
 */
#include "modules/conversations/picture_size.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <vector>

namespace korvel::conversations {
namespace {

// Enough of a JPEG to reach its frame header past the usual metadata.
constexpr std::size_t kHeaderBytes = 256 * 1024;

// The caller checks that `at + count` is within `bytes`. The bytes 0x01 0x90 give 1 * 256 + 144 =
// 400.
std::int64_t big_endian(const std::vector<unsigned char>& bytes, std::size_t at, std::size_t count) {
    std::int64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value * 256 + bytes[at + i];
    return value;
}

std::optional<PictureSize> png_size(const std::vector<unsigned char>& bytes) {
    constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes cover the signature, the first chunk's length and type, and the width and height at
    // 16 and 20.
    if (bytes.size() < 24 || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin()))
        return std::nullopt;
    if (bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R') return std::nullopt;
    return PictureSize{big_endian(bytes, 16, 4), big_endian(bytes, 20, 4)};
}

bool is_frame_marker(unsigned char marker) {
    // The three exceptions share the range but are not frame headers, so they hold no dimensions.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<PictureSize> jpeg_size(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) return std::nullopt;
        const auto marker = bytes[at + 1];
        // Extra 0xFF bytes may pad the space before a marker.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const auto length = static_cast<std::size_t>(big_endian(bytes, at + 2, 2));
        if (length < 2) return std::nullopt;
        if (is_frame_marker(marker)) {
            // Height sits at 5 and width at 7, two bytes each.
            if (at + 9 > bytes.size()) return std::nullopt;
            return PictureSize{big_endian(bytes, at + 7, 2), big_endian(bytes, at + 5, 2)};
        }
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // leads to 20.
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PictureSize> picture_size(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<unsigned char> bytes(kHeaderBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A shorter file ends the read early, so only the bytes actually read are kept.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    auto size = png_size(bytes);
    if (!size) size = jpeg_size(bytes);
    if (size && (size->width <= 0 || size->height <= 0)) return std::nullopt;
    return size;
}

}  // namespace korvel::conversations
