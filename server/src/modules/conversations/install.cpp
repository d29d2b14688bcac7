/*
 * Builds the conversation objects once, as one heap-allocated bundle, and gives the route
 * functions references into it. Further hooks go to the context: a collector for attachment blobs,
 * a demo seed and the conversation store for other modules. The context finally takes ownership of
 * the bundle, which keeps those references valid after install returns.
 */
#include "modules/conversations/install.h"

#include <spdlog/spdlog.h>

#include "modules/accounts/account_store.h"
#include "modules/activity/activity_feed.h"
#include "modules/channel/korvel_events.h"
#include "modules/conversations/attachment_repository.h"
#include "modules/conversations/attachment_routes.h"
#include "modules/conversations/conversation_channel.h"
#include "modules/conversations/conversation_routes.h"
#include "modules/conversations/demo_conversations.h"
#include "modules/conversations/demo_messages.h"
#include "modules/conversations/message_routes.h"
#include "modules/conversations/message_scheduler.h"
#include "modules/conversations/personal_routes.h"
#include "modules/conversations/search_routes.h"
#include "modules/conversations/sql_conversation_store.h"
#include "modules/conversations/team_routes.h"

namespace korvel::conversations {
namespace {

struct Conversations {
    explicit Conversations(ModuleContext& context)
        : store(context.database),
          channel(context.channel(), context.services.need<channel::KorvelEvents>(), store,
                  context.services.need<accounts::Storage>(), context.pool, context.executor),
          services(
              context.database, context.blobs, context.services.need<accounts::Storage>(), store,
              ConversationEvents(context.services.need<channel::KorvelEvents>(), context.channel(),
                                 context.membership_endings),
              context.services.need<activity::ActivityFeed>(),
              ServiceAddress(context.settings.public_url, context.settings.listen.host, context.port),
              {static_cast<std::int64_t>(context.settings.max_attachment_bytes), context.settings.upload_ttl,
               static_cast<std::int64_t>(context.settings.max_stored_bytes_per_person)}),
          sender(services),
          scheduler(services, sender) {}

    // Members are constructed in this order, whatever the initializer list says: the channel and
    // the services take the store, the sender takes the services, and the scheduler takes both.
    // Destruction runs in reverse, so moving a member can leave another with a dangling reference.
    SqlConversationStore store;
    ConversationChannel channel;
    ConversationServices services;
    MessageSender sender;
    MessageScheduler scheduler;  // last: its thread uses everything above
};

}  // namespace

void install(ModuleContext& context) {
    auto conversations = std::make_shared<Conversations>(context);
    add_conversation_routes(context.router, conversations->services);
    // The rate is dereferenced here, so the context must hold one before install runs.
    add_message_routes(context.router, conversations->services, conversations->sender,
                       *context.broadcast_writes);
    add_personal_routes(context.router, conversations->services, conversations->scheduler);
    add_attachment_routes(context.router, conversations->services);
    add_search_routes(context.router, conversations->services);
    add_team_routes(context.router, conversations->services);
    context.blob_collector.add(std::make_shared<AttachmentBlobs>(context.database));
    // The captures bind to the objects themselves, not to the context variable, and the store
    // stays at its address when the shared pointer is moved below.
    context.add_demo_seed([&database = context.database, &blobs = context.blobs,
                           &store = conversations->store,
                           &accounts = context.services.need<accounts::Storage>()] {
        // The seeding runs as an argument of the log call. spdlog::info is a function, so its
        // arguments are evaluated even when that level is switched off; a logging macro could drop
        // the work.
        spdlog::info("demo organisation: {} conversations added",
                     seed::seed_demo_conversations(database, store, accounts));
        spdlog::info("demo organisation: {} messages added", seed::seed_demo_messages(database, blobs));
    });
    context.services.provide<ConversationStore>(conversations->store);
    // Moving empties the local pointer, so every use of it has to come before this line.
    context.keep.push_back(std::move(conversations));
}

}  // namespace korvel::conversations
