/*
 * Masks e-mail addresses and phone numbers by keeping a few characters and putting dots for the
 * rest.
 */
#include "modules/accounts/masking.h"

namespace korvel::accounts {
namespace {

// Several bytes in UTF-8, hence text and not a char; `dots` counts characters, not bytes.
constexpr std::string_view kDot = "•";

std::string dots(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += kDot;
    return text;
}

}  // namespace

std::string mask_email(std::string_view email) {
    const auto at = email.rfind('@');
    // Without a local part to shorten nothing is shown, not even the domain.
    if (at == std::string_view::npos || at == 0) return dots(6);
    const auto local = email.substr(0, at);
    const auto domain = email.substr(at);
    if (local.size() <= 2) return std::string(local.substr(0, 1)) + dots(3) + std::string(domain);
    return std::string(local.substr(0, 1)) + dots(local.size() - 2) +
           std::string(local.substr(local.size() - 1)) + std::string(domain);
}

std::string mask_phone(std::string_view phone) {
    std::string digits;
    for (const char c : phone) {
        // Only digits count towards the minimum of six: "12-34-5" has five and stays hidden.
        if (c >= '0' && c <= '9') digits += c;
    }
    if (digits.size() < 6) return dots(4) + " " + dots(4);
    return dots(4) + " " + dots(4) + " " + digits.substr(digits.size() - 4);
}

}  // namespace korvel::accounts
