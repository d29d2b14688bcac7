#include "modules/channel/payloads.h"

namespace korvel::channel {
namespace {

// Enough digits for any id while staying below the largest 64-bit value.
constexpr std::size_t kMaxIdDigits = 18;

}  // namespace

std::optional<std::int64_t> parse_id(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty() || text.size() > kMaxIdDigits || text.front() == '0') return std::nullopt;
    std::int64_t id = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') return std::nullopt;
        id = id * 10 + (digit - '0');
    }
    return id;
}

std::optional<std::int64_t> parse_id_argument(const Json& args) {
    if (!args.is_array() || args.empty()) return std::nullopt;
    return parse_id(args[0]);
}

const Json* first_object(const Json& args) {
    if (!args.is_array() || args.empty() || !args[0].is_object()) return nullptr;
    return &args[0];
}

}  // namespace korvel::channel
