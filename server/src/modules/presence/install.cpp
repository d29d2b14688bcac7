#include "modules/presence/install.h"

#include "modules/presence/presence_broadcast.h"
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

void install(ModuleContext& context) { context.keep.push_back(std::make_shared<Presence>(context)); }

}  // namespace korvel::presence
