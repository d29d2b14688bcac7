#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/json_body.h"
#include "http/router.h"

// Small pieces every conversation route uses: ids from the query and the body, ids on the wire.
namespace korvel::conversations {

// Ids travel as decimal text.
std::string id_text(std::int64_t id);
std::optional<std::int64_t> parse_id_text(std::string_view text);
// The decoded value of `name` in the request's query, when present.
std::optional<std::string> query_value(const http::RequestContext& context, std::string_view name);
// A list member of ids (text or numbers); none when missing, a problem recorded when malformed or longer than
// `max_count`.
std::vector<std::int64_t> read_id_list(http::BodyReader& body, const nlohmann::json& json,
                                       std::string_view name, std::size_t max_count);
// A boolean member; a problem recorded when missing or not a boolean.
bool read_flag(http::BodyReader& body, const nlohmann::json& json, std::string_view name);
// An optional id member (text or number).
std::optional<std::int64_t> read_optional_id(http::BodyReader& body, const nlohmann::json& json,
                                             std::string_view name);

// Limits on a message's text, its mentions and the names of its files, wherever one is written (sent, edited,
// drafted, scheduled, forwarded, uploaded).
inline constexpr std::size_t kMaxTextBytes = 16 * 1024;
inline constexpr std::size_t kMaxMentions = 200;
inline constexpr std::size_t kMaxFileNameBytes = 255;

// The member of a pin or unpin body.
inline constexpr char kPinned[] = "pinned";

// A body of one boolean member, named `Name`.
template <const char* Name>
struct FlagBody {
    bool value = false;

    static FlagBody read(http::BodyReader& body, const nlohmann::json& json) {
        return {read_flag(body, json, Name)};
    }
};

// At most `max_bytes` of UTF-8 text, never cutting a character in two.
std::string utf8_prefix(std::string text, std::size_t max_bytes);

// A file's name as the service keeps it: no direction controls, at most kMaxFileNameBytes, "arquivo" when
// nothing is left.
std::string file_name_kept(std::string_view name);

// 200 with no content the client reads.
http::Response ok_response();

}  // namespace korvel::conversations
