#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvel::load {

// Small numbers for the people and the presences (status and status line) that "korvel:presence" names, so
// that each socket can keep what it last heard of each person in a flat array: a crowd of thousands of
// people on thousands of sockets then takes tens of megabytes. One per I/O thread, used from that thread
// only.
class PresenceNames {
  public:
    // A runaway server cannot grow the generator without bound: past these, announcements go unchecked.
    static constexpr std::size_t kMaxPeople = 1 << 16;
    static constexpr std::size_t kMaxPresences = UINT16_MAX;

    // From 0; none once kMaxPeople are named.
    std::optional<std::uint32_t> person(std::string_view userId);
    // From 1; none once kMaxPresences are named.
    std::optional<std::uint16_t> presence(std::string_view status, std::string_view statusText);

  private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using Numbers = std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>>;

    static std::optional<std::uint32_t> numberOf(Numbers& numbers, std::string_view text, std::uint32_t first,
                                                 std::size_t limit);

    Numbers people_;
    Numbers presences_;
    // The last presence named: a crowd coming online is one presence over and over, answered without a
    // look-up.
    std::string lastStatus_;
    std::string lastStatusText_;
    std::uint16_t lastPresence_ = 0;
    std::string presenceKey_;  // reused, so a known presence is looked up without allocating
};

// What one socket last heard of each person.
class HeardPresence {
  public:
    // Records the announcement; true when it repeats the last one this socket heard of the same person.
    bool repeats(PresenceNames& names, std::string_view userId, std::string_view status,
                 std::string_view statusText);

  private:
    std::vector<std::uint16_t> last_;  // by person number; 0 while nothing was heard of them
};

}  // namespace korvel::load
