#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http/message.h"

namespace korvel::meetings {

// Where call windows reach this service's meeting signaling: under the public address when one is set, else
// under the address a client reached the service at. Never taken from what a client says (a Host header, a
// relayed ring), which could name a foreign server.
class MeetingAddress {
  public:
    // `listen_host` and `port` as the service is bound ("0.0.0.0" and "::" listen on every address).
    MeetingAddress(std::optional<std::string> public_url, std::string listen_host, std::uint16_t port);

    // What a request that arrived at `local` is told.
    std::string for_request(const http::Endpoint& local) const;
    // Whether `base` is one of the addresses this service hands out.
    bool is_own(std::string_view base) const;

  private:
    std::optional<std::string> public_base_;
    std::string listen_host_;
    std::uint16_t port_;
};

}  // namespace korvel::meetings
