/*
 * Creates the shared event sender on the context's channel and database, offers it to other
 * modules and keeps it alive.
 */
#include "modules/channel/install.h"

#include "modules/channel/korvel_events.h"

namespace korvel::channel {

void install(ModuleContext& context) {
    auto events = std::make_shared<KorvelEvents>(context.channel(), context.database);
    context.services.provide(*events);
    context.keep.push_back(std::move(events));
}

}  // namespace korvel::channel
