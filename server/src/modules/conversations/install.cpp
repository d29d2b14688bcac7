#include "modules/conversations/install.h"

#include "modules/conversations/attachment_repository.h"
#include "modules/conversations/attachment_routes.h"
#include "modules/conversations/conversation_channel.h"
#include "modules/conversations/conversation_routes.h"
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
          channel(context.channel(), *context.events, store, *context.accounts, context.pool,
                  context.executor),
          services(
              context.database, context.blobs, *context.accounts, store,
              ConversationEvents(*context.events, context.channel(), context.membership_endings),
              context.activity,
              ServiceAddress(context.settings.public_url, context.settings.listen.host, context.port),
              {static_cast<std::int64_t>(context.settings.max_attachment_bytes), context.settings.upload_ttl,
               static_cast<std::int64_t>(context.settings.max_stored_bytes_per_person)}),
          sender(services),
          scheduler(services, sender) {}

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
    add_message_routes(context.router, conversations->services, conversations->sender);
    add_personal_routes(context.router, conversations->services, conversations->scheduler);
    add_attachment_routes(context.router, conversations->services);
    add_search_routes(context.router, conversations->services);
    add_team_routes(context.router, conversations->services);
    context.blob_collector.add(std::make_shared<AttachmentBlobs>(context.database));
    context.conversations = &conversations->store;
    context.keep.push_back(std::move(conversations));
}

}  // namespace korvel::conversations
