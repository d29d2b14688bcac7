/*
 * Maps a packaged path to a MIME type by looking up its last extension in a fixed table, with
 * application/octet-stream for whatever the table lacks. The match is case-sensitive, so ".PNG"
 * gets the fallback.
 */
#include "assets/content_type.h"

#include <array>
#include <utility>

namespace korvel::assets {

std::string_view contentTypeFor(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes{{
        {".html", "text/html"},    {".js", "text/javascript"},    {".mjs", "text/javascript"},
        {".css", "text/css"},      {".json", "application/json"}, {".map", "application/json"},
        {".svg", "image/svg+xml"}, {".png", "image/png"},         {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},   {".gif", "image/gif"},         {".webp", "image/webp"},
        {".ico", "image/x-icon"},  {".mp3", "audio/mpeg"},        {".wav", "audio/wav"},
        {".ogg", "audio/ogg"},     {".woff", "font/woff"},        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},      {".wasm", "application/wasm"},
    }};
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // A dot counts only in the last path segment: "v1.2/readme" has its dot at 2 and its slash at
    // 4, so it has no extension.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        const auto extension = path.substr(dot);
        for (const auto& [ext, type] : kTypes) {
            if (ext == extension) return type;
        }
    }
    return "application/octet-stream";
}

}  // namespace korvel::assets
