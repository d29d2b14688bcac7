#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvel::http {

// The boundary of a "multipart/form-data; boundary=..." Content-Type, when it is one.
std::optional<std::string> multipart_boundary(std::string_view content_type);

// Where the content of the form field `name` lies in a multipart/form-data body: offset and length. Nothing
// when the body is malformed or has no such field.
struct PartSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};
std::optional<PartSpan> find_form_field(std::string_view body, std::string_view boundary,
                                        std::string_view name);

}  // namespace korvel::http
