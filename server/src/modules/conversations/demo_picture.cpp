/*
 * Draws a picture pixel by pixel and encodes it as a PNG without an image or compression library.
 * The rows are gathered as raw RGB bytes, wrapped in a zlib stream of stored blocks, and written
 * as the data chunk between the header and end chunks. Each chunk carries its own CRC, while the
 * zlib stream ends with a separate checksum over the raw rows.
 */
#include "modules/conversations/demo_picture.h"

#include <algorithm>
#include <array>

namespace korvel::seed {
namespace {

std::uint32_t crc32(const std::string& bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts only the data, while the CRC also covers the four type letters; IEND therefore
// has length 0 but still a CRC over its type.
void chunk(std::string& png, const char* type, const std::string& data) {
    put_u32(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    put_u32(png, crc32(typed));
}

// The zlib stream of `raw` in stored (uncompressed) blocks: valid everywhere, and small enough here.
std::string zlib_stored(const std::string& raw) {
    std::string out = "\x78\x01";
    std::size_t at = 0;
    // The body runs at least once, so even empty input gets a final block. A block's length field
    // has 16 bits, hence the limit of 65535; a 160 by 100 picture has 100 * (1 + 480) = 48,100 raw
    // bytes and fits in one.
    do {
        const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<char>(length & 0xFF));
        out.push_back(static_cast<char>(length >> 8));
        out.push_back(static_cast<char>(~length & 0xFF));
        out.push_back(static_cast<char>((~length >> 8) & 0xFF));
        out += raw.substr(at, length);
        at += length;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes, stored high byte first, unlike the block lengths above,
    // which go low byte first.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put_u32(out, (b << 16) | a);
    return out;
}

}  // namespace

std::string demo_picture_png(std::uint32_t width, std::uint32_t height) {
    std::string raw;
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back('\0');  // no filter
        for (std::uint32_t x = 0; x < width; ++x) {
            // Both bounds are exclusive: at height 100 the band covers rows 41 to 59.
            const bool band = y > height * 2 / 5 && y < height * 3 / 5;
            raw.push_back(static_cast<char>(band ? 255 : 40 + 180 * x / width));
            raw.push_back(static_cast<char>(band ? 214 : 60 + 120 * y / height));
            raw.push_back(static_cast<char>(band ? 10 : 200));
        }
    }
    std::string header;
    put_u32(header, width);
    put_u32(header, height);
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, default compression/filter/interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlib_stored(raw));
    chunk(png, "IEND", "");
    return png;
}

}  // namespace korvel::seed
