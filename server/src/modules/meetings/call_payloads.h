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

    static std::optional<CallRing> parse(const channel::Json& args);
    const std::vector<std::int64_t>& targets() const { return to_user_ids; }
};

struct CallCancel {
    std::int64_t channel_id = 0;
    std::vector<std::int64_t> to_user_ids;

    static std::optional<CallCancel> parse(const channel::Json& args);
    const std::vector<std::int64_t>& targets() const { return to_user_ids; }
};

// "korvel:call:decline" and "korvel:call:accept": the answer goes back to the caller.
struct CallAnswer {
    std::int64_t channel_id = 0;
    std::int64_t to_user_id = 0;

    static std::optional<CallAnswer> parse(const channel::Json& args);
    std::vector<std::int64_t> targets() const { return {to_user_id}; }
};

}  // namespace korvel::meetings
