#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/message.h"

namespace korvel::http {

// The desktop host's page origin; always admitted.
inline constexpr std::string_view kHostOrigin = "app://ui";

class CorsPolicy {
  public:
    explicit CorsPolicy(std::vector<std::string> extra_origins);

    bool allows(std::string_view origin) const;
    // Whether a request that acts on its own (a WebSocket, long-polling) may come from where it says it comes
    // from: no Origin (not a browser), an admitted origin, or the service's own pages (the origin of the
    // address the request was sent to).
    bool admits(std::optional<std::string_view> origin, std::optional<std::string_view> host) const;
    // Every answer, errors included, carries the allow headers when the request came from an admitted origin;
    // without them a browser hides the status and the error text from the page.
    void decorate(const Request& request, Response& response) const;
    // The answer to an OPTIONS request.
    Response preflight(const Request& request) const;

  private:
    std::vector<std::string> origins_;
};

}  // namespace korvel::http
