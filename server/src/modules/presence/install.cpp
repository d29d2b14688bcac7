#include "modules/presence/install.h"

#include "modules/presence/presence_broadcast.h"
#include "modules/presence/presence_routes.h"
#include "modules/presence/sql_presence_store.h"

namespace korvel::presence {
namespace {

struct Presence {
    explicit Presence(ModuleContext& context)
        : store(context.database),
          broadcast(context.channel(), store, *context.events, context.pool, context.executor) {}

    SqlPresenceStore store;
    PresenceBroadcast broadcast;
};

}  // namespace

void install(ModuleContext& context) {
    auto presence = std::make_shared<Presence>(context);
    add_presence_routes(context.router, presence->store, presence->broadcast, *context.events);
    context.keep.push_back(std::move(presence));
}

}  // namespace korvel::presence
