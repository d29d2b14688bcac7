#pragma once

#include <cstddef>

#include "modules/people/external_contacts.h"

namespace korvel::seed {

// Adds the demo organisation's outside contacts (suppliers, a graduating class's committee) that are missing.
// Returns how many were added. Blocks (storage).
std::size_t seed_demo_externals(people::ExternalContacts& externals);

}  // namespace korvel::seed
