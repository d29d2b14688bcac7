/*
 * Tells whether a presence announcement repeats what the same socket last heard of that person.
 * PresenceNames turns the texts into small numbers shared by the sockets of a thread, and
 * HeardPresence compares and stores those numbers per socket.
 */
#include "heard_presence.h"

namespace korvel::load {

std::optional<std::uint32_t> PresenceNames::numberOf(Numbers& numbers, std::string_view text,
                                                     std::uint32_t first, std::size_t limit) {
    if (const auto found = numbers.find(text); found != numbers.end()) return found->second;
    // A text already numbered is still found when the table is full; only new ones are refused.
    if (numbers.size() >= limit) return std::nullopt;
    const auto number = static_cast<std::uint32_t>(first + numbers.size());
    numbers.emplace(text, number);
    return number;
}

std::optional<std::uint32_t> PresenceNames::person(std::string_view userId) {
    return numberOf(people_, userId, 0, kMaxPeople);
}

std::optional<std::uint16_t> PresenceNames::presence(std::string_view status, std::string_view statusText) {
    if (lastPresence_ != 0 && status == lastStatus_ && statusText == lastStatusText_) return lastPresence_;
    // Neither part can hold a raw line break (JSON escapes it), so the pair reads back one way only.
    presenceKey_.assign(status);
    presenceKey_ += '\n';
    presenceKey_ += statusText;
    const auto number = numberOf(presences_, presenceKey_, 1, kMaxPresences);
    if (!number) return std::nullopt;
    lastStatus_.assign(status);
    lastStatusText_.assign(statusText);
    // The highest number is 1 + 65534 = 65535, so the cast loses nothing.
    lastPresence_ = static_cast<std::uint16_t>(*number);
    return lastPresence_;
}

bool HeardPresence::repeats(PresenceNames& names, std::string_view userId, std::string_view status,
                            std::string_view statusText) {
    const auto person = names.person(userId);
    const auto presence = names.presence(status, statusText);
    if (!person || !presence) return false;
    // Person 5 needs six slots. New slots hold 0, which is no presence's number, so a first
    // announcement never counts as a repeat.
    if (*person >= last_.size()) last_.resize(*person + 1, 0);
    auto& last = last_[*person];
    const bool repeated = last == *presence;
    last = *presence;
    return repeated;
}

}  // namespace korvel::load
