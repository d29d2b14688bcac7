#pragma once

#include <string>
#include <string_view>

namespace korvel::http {

// The Content-Security-Policy of an HTML page of ours: `base` with the SHA-256 of each inline script of
// `html` added to its script-src, and no framing by any other page.
std::string page_policy(std::string_view base, std::string_view html);

}  // namespace korvel::http
