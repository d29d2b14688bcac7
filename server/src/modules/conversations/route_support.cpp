/*
 * Reads ids, flags and lists out of request bodies and trims text to byte limits for the routes.
 * The body readers report a bad member through BodyReader and still return a harmless-looking
 * value, so a caller has to look at the recorded problems before using the result.
 */
#include "modules/conversations/route_support.h"

#include "http/query.h"
#include "modules/channel/payloads.h"
#include "modules/conversations/conversation_texts.h"
#include "util/text.h"

namespace korvel::conversations {
namespace {

// An unsigned number above the signed 64-bit range turns negative in the conversion and is refused
// by the same test as zero.
std::optional<std::int64_t> id_of_json(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        const auto id = value.get<std::int64_t>();
        if (id > 0) return id;
        return std::nullopt;
    }
    return channel::parse_id(value);
}

}  // namespace

std::string id_text(std::int64_t id) { return std::to_string(id); }

std::optional<std::int64_t> parse_id_text(std::string_view text) { return text::parse_id(text); }

std::optional<std::string> query_value(const http::RequestContext& context, std::string_view name) {
    return http::query_value(context.request.query(), name);
}

// All or nothing: one bad id discards those already read. Order and duplicates are kept, and the
// length is checked before any id is parsed.
std::vector<std::int64_t> read_id_list(http::BodyReader& body, const nlohmann::json& json,
                                       std::string_view name, std::size_t max_count) {
    std::vector<std::int64_t> ids;
    if (!json.is_object()) return ids;
    auto found = json.find(name);
    if (found == json.end() || found->is_null()) return ids;
    if (!found->is_array()) {
        body.fail(std::string(texts::kInvalidId));
        return {};
    }
    if (found->size() > max_count) {
        body.fail(std::string(texts::kTooManyPeople));
        return {};
    }
    for (const auto& value : *found) {
        auto id = id_of_json(value);
        if (!id) {
            body.fail(std::string(texts::kInvalidId));
            return {};
        }
        ids.push_back(*id);
    }
    return ids;
}

// False also stands for a failed read.
bool read_flag(http::BodyReader& body, const nlohmann::json& json, std::string_view name) {
    if (json.is_object()) {
        auto found = json.find(name);
        if (found != json.end() && found->is_boolean()) return found->get<bool>();
    }
    body.fail("Informe " + std::string(name) + " (verdadeiro ou falso).");
    return false;
}

// An empty result means absent, null or malformed; only the last records a problem.
std::optional<std::int64_t> read_optional_id(http::BodyReader& body, const nlohmann::json& json,
                                             std::string_view name) {
    if (!json.is_object()) return std::nullopt;
    auto found = json.find(name);
    if (found == json.end() || found->is_null()) return std::nullopt;
    auto id = id_of_json(*found);
    if (!id) body.fail(std::string(texts::kInvalidId));
    return id;
}

std::string utf8_prefix(std::string text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    // text[cut] is the first byte dropped; while it is a continuation byte (10xxxxxx) the cut
    // moves back. "aé" is 61 C3 A9: with a limit of 2 the cut goes from A9 to C3, leaving "a".
    std::size_t cut = max_bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text;
}

// Controls are removed before the cut, so they don't use up the byte limit.
std::string file_name_kept(std::string_view name) {
    auto kept = utf8_prefix(text::without_bidi_controls(name), kMaxFileNameBytes);
    return kept.empty() ? std::string("arquivo") : kept;
}

http::Response ok_response() { return http::json_response(200, nlohmann::json::object()); }

}  // namespace korvel::conversations
