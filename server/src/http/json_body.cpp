/*
 * Pulls typed members out of an already parsed JSON body and keeps the first problem met. A failed
 * read returns an empty value instead of throwing, so a body type can read its members in a row
 * and `read_body` checks `problem()` once at the end.
 */
#include "http/json_body.h"

namespace korvel::http {

// Null for an absent member, and for any name when the body is not an object (an array, say).
const nlohmann::json* BodyReader::member(std::string_view name) {
    if (!body_.is_object()) return nullptr;
    auto it = body_.find(name);
    return it == body_.end() ? nullptr : &*it;
}

void BodyReader::missing(std::string_view name, std::string_view problem) {
    if (problem_) return;
    problem_ =
        problem.empty() ? "Campo ausente ou inválido: " + std::string(name) + "." : std::string(problem);
}

void BodyReader::fail(std::string problem) {
    if (!problem_) problem_ = std::move(problem);
}

std::string BodyReader::text(std::string_view name, std::string_view problem) {
    const auto* value = member(name);
    // The order matters: `get_ref` throws on a value that is not a string.
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty()) {
        missing(name, problem);
        return {};
    }
    return value->get<std::string>();
}

std::optional<std::string> BodyReader::optional_text(std::string_view name) {
    const auto* value = member(name);
    // An explicit null counts as absent, while "" comes back as an empty string.
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_string()) {
        missing(name);
        return std::nullopt;
    }
    return value->get<std::string>();
}

bool BodyReader::optional_flag(std::string_view name) {
    const auto* value = member(name);
    if (!value || value->is_null()) return false;
    if (!value->is_boolean()) {
        missing(name);
        return false;
    }
    return value->get<bool>();
}

}  // namespace korvel::http
