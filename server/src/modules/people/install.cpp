/*
 * Builds the people module at start: one shared object owns the external contacts and the services
 * that refer to them, and the routes, the demo seed and the blob collector are registered around
 * it.
 */
#include "modules/people/install.h"

#include <spdlog/spdlog.h>

#include "modules/accounts/account_store.h"
#include "modules/accounts/confirmation.h"
#include "modules/people/avatar_blobs.h"
#include "modules/people/demo_externals.h"
#include "modules/people/external_contacts.h"
#include "modules/people/routes.h"

namespace korvel::people {
namespace {

// services.externals refers to the externals member of this same object, so a copy would still
// point into the original.
struct People {
    explicit People(ModuleContext& context)
        : externals(context.database),
          services{context.services.need<accounts::Storage>(),
                   context.services.need<accounts::AccountNotices>(),
                   externals,
                   context.blobs,
                   context.settings.public_url,
                   context.port} {}

    ExternalContacts externals;
    PeopleServices services;
};

}  // namespace

void install(ModuleContext& context) {
    auto people = std::make_shared<People>(context);
    // Runs before the routes are added, so that contacts stored earlier have the token external_id
    // builds their ids from.
    people->externals.give_missing_public_ids();
    add_people_routes(context.router, people->services);
    add_avatar_routes(context.router, people->services);
    context.add_demo_seed([&externals = people->externals] {
        spdlog::info("demo organisation: {} outside contacts added", seed::seed_demo_externals(externals));
    });
    context.blob_collector.add(std::make_shared<AvatarBlobs>(context.services.need<accounts::Storage>()));
    // The people routes and the demo seed hold bare references into this object, so it has to
    // outlive this call.
    context.keep.push_back(std::move(people));
}

}  // namespace korvel::people
