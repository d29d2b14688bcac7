#pragma once

#include <string>

#include "modules/accounts/account_store.h"

namespace korvel::testing {

// A person with only what a store test needs: an address, a name and the plain "user" role.
inline accounts::NewUser new_person(std::string email) {
    return {.email = std::move(email),
            .first_name = "Ana",
            .last_name = "Lima",
            .job_title = {},
            .department = {},
            .phone = {},
            .company = {},
            .manager_id = {},
            .password_hash = "h",
            .roles = {"user"},
            .permissions = {}};
}

}  // namespace korvel::testing
