#include "modules/people/install.h"

#include "modules/accounts/account_store.h"
#include "modules/people/avatar_blobs.h"
#include "modules/people/external_contacts.h"
#include "modules/people/routes.h"

namespace korvel::people {
namespace {

struct People {
    explicit People(ModuleContext& context)
        : externals(context.database), services{*context.accounts,
                                                *context.notices,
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
    people->externals.give_missing_public_ids();
    add_people_routes(context.router, people->services);
    add_avatar_routes(context.router, people->services);
    context.blob_collector.add(std::make_shared<AvatarBlobs>(*context.accounts));
    context.keep.push_back(std::move(people));
}

}  // namespace korvel::people
