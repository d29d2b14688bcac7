#pragma once

#include <cstddef>
#include <string_view>

#include "modules/accounts/account_store.h"

namespace korvel::seed {

// Adds the demo people that are missing; people already present are left as they are, so running it again on
// the same database changes nothing. Returns how many were added. Blocks (hashing and storage).
std::size_t seed_demo(accounts::AccountStore& accounts, std::string_view password);

}  // namespace korvel::seed
