#include "modules/meetings/room_codes.h"

#include <sodium.h>

#include "util/sodium.h"

namespace korvel::meetings {
namespace {

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kGroups = 4;
constexpr std::size_t kGroupLength = 4;
constexpr std::size_t kCodeLength = kGroups * kGroupLength + (kGroups - 1);

bool is_separator_position(std::size_t index) { return index % (kGroupLength + 1) == kGroupLength; }

}  // namespace

std::string new_room_code() {
    accounts::ensure_sodium();
    std::string code;
    code.reserve(kCodeLength);
    while (code.size() < kCodeLength) {
        if (is_separator_position(code.size())) {
            code.push_back('-');
        } else {
            code.push_back(kAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kAlphabet.size()))]);
        }
    }
    return code;
}

bool looks_like_room_code(std::string_view text) {
    if (text.size() != kCodeLength) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool expected =
            is_separator_position(i) ? text[i] == '-' : kAlphabet.find(text[i]) != std::string_view::npos;
        if (!expected) return false;
    }
    return true;
}

}  // namespace korvel::meetings
