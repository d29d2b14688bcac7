#pragma once

#include <cstdint>
#include <string>

namespace korvel::seed {

// A small PNG drawn in code (a gradient with a band across it), for the demo organisation's shared picture.
std::string demo_picture_png(std::uint32_t width, std::uint32_t height);

}  // namespace korvel::seed
