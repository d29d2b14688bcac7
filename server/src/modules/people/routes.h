/*
 * Declares the bundle of services that the people and avatar routes work with, and the functions
 * that register those routes.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "http/router.h"
#include "modules/accounts/account_store.h"
#include "modules/accounts/confirmation.h"
#include "modules/people/external_contacts.h"
#include "storage/blob_store.h"

namespace korvel::people {

// Owns none of the stores: what the references name must outlive every use of this struct. Only
// public_url and port are held by value.
struct PeopleServices {
    accounts::AccountStore& accounts;
    accounts::AccountNotices& notices;
    ExternalContacts& externals;
    storage::BlobStore& blobs;
    std::optional<std::string> public_url;
    std::uint16_t port;
};

// GET /api/korvel/users, /users/lookup, /users/{id}, /org; POST /api/korvel/me
void add_people_routes(http::Router& router, const PeopleServices& services);
// POST /api/membership/auth/upload-avatar; GET /api/korvel/avatars/{file}
void add_avatar_routes(http::Router& router, const PeopleServices& services);

}  // namespace korvel::people
