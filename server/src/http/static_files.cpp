/*
 * Maps a request path to a regular file under one root folder and builds the response for it. A
 * path is percent-decoded once, split at slashes, checked segment by segment and joined to the
 * root, then canonicalised and compared with the root again, so symbolic links are judged by their
 * target. The resolved path is what the loading step expects, since that step does no containment
 * check of its own. The root is the only state and is fixed at construction.
 */
#include "http/static_files.h"

#include <algorithm>
#include <array>
#include <utility>

#include "http/file_response.h"
#include "util/text.h"

namespace korvel::http {
namespace {

namespace fs = std::filesystem;

// Returns -1 for a non-hex character, which the decoder turns into a refusal.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Encoded separators and NUL are refused outright: a decoded "/" or "\" must never split a segment.
std::optional<std::string> percent_decode_path(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            out.push_back(raw[i]);
            continue;
        }
        // Both digits must exist: in "/a%4" the percent sign is at 2 and the size is 4, so 4 >= 4
        // refuses it.
        if (i + 2 >= raw.size()) return std::nullopt;
        const int high = hex_value(raw[i + 1]);
        const int low = hex_value(raw[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // "%20" gives 2 * 16 + 0 = 32, a space; "%2F" gives 47, a slash, which the next line
        // refuses.
        const char decoded = static_cast<char>(high * 16 + low);
        if (decoded == '/' || decoded == '\\' || decoded == '\0') return std::nullopt;
        out.push_back(decoded);
        // Skips the two digits, so decoded output is never decoded again: "%252e" becomes the
        // literal text "%2e".
        i += 2;
    }
    return out;
}

// Compares whole path components, not characters, so "/srv/web-old" is not inside "/srv/web". Both
// paths must be canonical.
bool is_inside(const fs::path& root, const fs::path& candidate) {
    return std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end()).first == root.end();
}

bool is_asset(std::string_view request_path) { return request_path.starts_with("/assets/"); }

}  // namespace

StaticFiles::StaticFiles(const fs::path& root) : root_(fs::canonical(root)) {}

std::optional<fs::path> StaticFiles::resolve(std::string_view request_path) const {
    if (request_path.empty() || request_path.front() != '/') return std::nullopt;
    auto decoded = percent_decode_path(request_path);
    if (!decoded) return std::nullopt;
    // back() is valid because the path begins with a slash, which decoding keeps.
    if (decoded->back() == '/') decoded->append("index.html");

    fs::path candidate = root_;
    std::string_view rest(*decoded);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const auto segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (segment.empty()) continue;
        // Hidden files and any parent step are never served; a backslash would be a separator elsewhere.
        if (segment.front() == '.' || segment.find('\\') != std::string_view::npos) return std::nullopt;
        candidate /= segment;
    }

    std::error_code error;
    if (!fs::is_regular_file(candidate, error)) return std::nullopt;
    // Resolves symbolic links, which the segment checks above cannot see.
    auto real = fs::canonical(candidate, error);
    if (error || !is_inside(root_, real)) return std::nullopt;
    return real;
}

Response StaticFiles::load(const fs::path& file, std::string_view request_path,
                           std::optional<std::string_view> range) {
    // file_size throws if the file has vanished since it was resolved.
    auto response = file_response(file, fs::file_size(file), content_type(file), range);
    // Asset names carry a content hash, so they never change; everything else may change with a new build.
    response.set_header("Cache-Control",
                        is_asset(request_path) ? "public, max-age=31536000, immutable" : "no-cache");
    response.set_header("X-Content-Type-Options", "nosniff");
    return response;
}

std::string_view StaticFiles::content_type(const fs::path& file) {
    // The size must match the entries: a spare slot would hold an empty extension and match files
    // without one.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},
        {".ogg", "audio/ogg"},
        {".webm", "video/webm"},
        {".mp4", "video/mp4"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".wasm", "application/wasm"},
    }};
    // Only the last extension counts, in any case: "app.js.MAP" is looked up as ".map".
    const auto extension = text::ascii_lower(file.extension().string());
    for (const auto& [known, type] : kTypes) {
        if (known == extension) return type;
    }
    return "application/octet-stream";
}

}  // namespace korvel::http
