/*
 * Picks ids and objects out of JSON event arguments, testing the shape before each access.
 */
#include "modules/channel/payloads.h"

#include "util/text.h"

namespace korvel::channel {

std::optional<std::int64_t> parse_id(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return text::parse_id(value.get_ref<const std::string&>());
}

std::optional<std::int64_t> parse_id_argument(const Json& args) {
    if (!args.is_array() || args.empty()) return std::nullopt;
    return parse_id(args[0]);
}

// The result points into `args`, so it is valid only while `args` lives unchanged.
const Json* first_object(const Json& args) {
    if (!args.is_array() || args.empty() || !args[0].is_object()) return nullptr;
    return &args[0];
}

}  // namespace korvel::channel
