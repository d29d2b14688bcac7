/*
 * Implements the lookups on plain request and response values and the builders for JSON, error and
 * empty responses. The views that `find_header`, `path` and `query` return point into the
 * message's own strings, so they must not outlive it or a change to those strings.
 */
#include "http/message.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "util/text.h"

namespace korvel::http {

std::optional<std::string_view> find_header(const HeaderList& headers, std::string_view name) {
    auto it = std::find_if(headers.begin(), headers.end(),
                           [name](const auto& header) { return text::iequals(header.first, name); });
    if (it == headers.end()) return std::nullopt;
    return std::string_view(it->second);
}

SpooledBody::~SpooledBody() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor; a file
    // already moved away is no error.
    std::filesystem::remove(file_, ignored);
}

std::string_view Request::path() const {
    std::string_view view(target);
    return view.substr(0, view.find('?'));
}

std::string_view Request::query() const {
    std::string_view view(target);
    auto mark = view.find('?');
    return mark == std::string_view::npos ? std::string_view() : view.substr(mark + 1);
}

void Response::set_header(std::string_view name, std::string value) {
    // Erasing first leaves one header of that name, whatever its case, and puts the new one at the
    // end.
    std::erase_if(headers, [name](const auto& header) { return text::iequals(header.first, name); });
    headers.emplace_back(std::string(name), std::move(value));
}

Response json_response(int status, const nlohmann::json& body) {
    Response response;
    response.status = status;
    // Compact output; bytes that are not valid UTF-8 become U+FFFD, where the default handler
    // would throw.
    response.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    response.set_header("Content-Type", "application/json; charset=utf-8");
    return response;
}

Response error_response(int status, std::string_view message) {
    return json_response(status, nlohmann::json{{"error", message}});
}

Response empty_response(int status) {
    Response response;
    response.status = status;
    return response;
}

}  // namespace korvel::http
