#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "realtime/socket_packet.h"

// What the clients send on the realtime channel, checked before anything is looked up or relayed. Anything
// malformed, of the wrong type or too large parses to nothing.
namespace korvel::realtime {

inline constexpr std::size_t kMaxCallees = 64;
inline constexpr std::size_t kMaxRoomCodeLength = 128;
inline constexpr std::size_t kMaxServerAddressLength = 2048;

// A record id as the service sends it: decimal text without sign or leading zeros.
std::optional<std::int64_t> parse_id(const Json& value);

// The first event argument, when it is an id ("korvel:subscribe", "korvel:typing").
std::optional<std::int64_t> parse_id_argument(const Json& args);

struct CallRing {
    std::int64_t channel_id = 0;
    std::vector<std::int64_t> to_user_ids;  // distinct, in the order sent
    std::string type;                       // "audio" or "video"
    std::string codigo;
    std::string base;
};

struct CallCancel {
    std::int64_t channel_id = 0;
    std::vector<std::int64_t> to_user_ids;
};

// "korvel:call:decline" and "korvel:call:accept": the answer goes back to the caller.
struct CallAnswer {
    std::int64_t channel_id = 0;
    std::int64_t to_user_id = 0;
};

std::optional<CallRing> parse_call_ring(const Json& args);
std::optional<CallCancel> parse_call_cancel(const Json& args);
std::optional<CallAnswer> parse_call_answer(const Json& args);

}  // namespace korvel::realtime
