#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "modules/accounts/account_store.h"

namespace korvel::people {

using ManagerOf = std::map<std::int64_t, std::optional<std::int64_t>>;

// Each person's manager as stored, except that a manager outside the list is none and, in a chain that
// loops back on itself, the link that closes the loop is dropped: the chart stays a tree (or a forest).
ManagerOf acyclic_managers(const std::vector<accounts::UserProfile>& people);

// The OrgNode list of the organisation.
nlohmann::json org_nodes(const std::vector<accounts::UserProfile>& people);

}  // namespace korvel::people
