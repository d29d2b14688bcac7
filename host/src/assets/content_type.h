#pragma once

#include <string_view>

namespace korvel::assets {

// MIME type for a packaged path, chosen by its extension.
std::string_view contentTypeFor(std::string_view path);

}  // namespace korvel::assets
