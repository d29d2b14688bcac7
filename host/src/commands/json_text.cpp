#include "commands/json_text.h"

namespace korvel::commands {

Result<nlohmann::json> parseJson(std::string_view text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        // Drop the library's "[json.exception.parse_error.N] " tag; the rest is the reason.
        std::string_view reason = error.what();
        if (const auto tagEnd = reason.find("] ");
            reason.starts_with('[') && tagEnd != std::string_view::npos) {
            reason.remove_prefix(tagEnd + 2);
        }
        return Failure{std::string(reason)};
    }
}

}  // namespace korvel::commands
