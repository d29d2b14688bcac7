/*
 * Compares the main label exactly and the others by prefix: "call-7" passes, while "call" and
 * "main-2" don't.
 */
#include "window/labels.h"

#include <array>

namespace korvel::window {

bool isTrustedLabel(std::string_view label) {
    static constexpr std::array<std::string_view, 4> kKindPrefixes{"call-", "conv-", "fmaction-", "mtoast-"};
    if (label == kMainLabel) return true;
    for (const auto prefix : kKindPrefixes) {
        if (label.starts_with(prefix)) return true;
    }
    return false;
}

}  // namespace korvel::window
