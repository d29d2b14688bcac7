#include "modules/conversations/install.h"

#include "modules/conversations/conversation_channel.h"
#include "modules/conversations/sql_conversation_store.h"

namespace korvel::conversations {
namespace {

struct Conversations {
    explicit Conversations(ModuleContext& context)
        : store(context.database),
          channel(context.channel(), *context.events, store, *context.accounts, context.pool,
                  context.executor) {}

    SqlConversationStore store;
    ConversationChannel channel;
};

}  // namespace

void install(ModuleContext& context) {
    auto conversations = std::make_shared<Conversations>(context);
    context.conversations = &conversations->store;
    context.keep.push_back(std::move(conversations));
}

}  // namespace korvel::conversations
