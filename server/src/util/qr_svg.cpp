/*
 * Draws text as a QR code in SVG, one black unit square per dark module on a white ground, and
 * returns the image as a Base64 data URL.
 */
#include "util/qr_svg.h"

#include <qrencode.h>

#include <memory>
#include <stdexcept>

#include "util/sodium.h"

namespace korvel {
namespace {

constexpr int kQuietZone = 4;

}  // namespace

std::string qr_svg_data_url(std::string_view text) {
    // The encoder reads a C string, and a string_view need not end in a NUL.
    const std::string terminated(text);
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(terminated.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code) throw std::runtime_error("the QR code could not be made");
    const int width = code->width;
    // A code 21 modules wide gets a side of 29 units, and its top left module is drawn as M4
    // 4h1v1h-1z.
    const int size = width + 2 * kQuietZone;
    std::string path;
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            // The lowest bit of a module's byte is its colour; the higher bits tell its role in
            // the symbol.
            if (code->data[y * width + x] & 1) {
                path +=
                    "M" + std::to_string(x + kQuietZone) + " " + std::to_string(y + kQuietZone) + "h1v1h-1z";
            }
        }
    }
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                            std::to_string(size) + " " + std::to_string(size) +
                            "\" shape-rendering=\"crispEdges\"><rect width=\"100%\" height=\"100%\" "
                            "fill=\"#fff\"/><path fill=\"#000\" d=\"" +
                            path + "\"/></svg>";
    return "data:image/svg+xml;base64," + accounts::base64(svg);
}

}  // namespace korvel
