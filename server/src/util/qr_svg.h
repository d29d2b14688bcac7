#pragma once

#include <string>
#include <string_view>

namespace korvel {

// A QR code of `text` as an SVG image in a data: address, for an <img> to show.
std::string qr_svg_data_url(std::string_view text);

}  // namespace korvel
