#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modules/channel/payloads.h"

// The call signalling a caller and a callee send each other through the service.
namespace korvel::meetings {

inline constexpr std::size_t kMaxCallees = 64;
inline constexpr std::size_t kMaxRoomCodeLength = 128;
inline constexpr std::size_t kMaxServerAddressLength = 2048;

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

std::optional<CallRing> parse_call_ring(const channel::Json& args);
std::optional<CallCancel> parse_call_cancel(const channel::Json& args);
std::optional<CallAnswer> parse_call_answer(const channel::Json& args);

}  // namespace korvel::meetings
