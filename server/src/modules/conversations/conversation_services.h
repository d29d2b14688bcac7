#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "http/message.h"
#include "modules/accounts/account_store.h"
#include "modules/activity/activity_feed.h"
#include "modules/conversations/attachment_repository.h"
#include "modules/conversations/conversation_events.h"
#include "modules/conversations/conversation_repository.h"
#include "modules/conversations/conversation_store.h"
#include "modules/conversations/draft_repository.h"
#include "modules/conversations/member_repository.h"
#include "modules/conversations/message_repository.h"
#include "modules/conversations/message_search.h"
#include "modules/conversations/reaction_repository.h"
#include "modules/conversations/record_json.h"
#include "modules/conversations/saved_repository.h"
#include "modules/conversations/scheduled_repository.h"
#include "modules/conversations/team_repository.h"
#include "storage/blob_store.h"

namespace korvel::conversations {

// Where the service is reached: the public address when one is set, else the address a request came to (or,
// with no request, the one the service listens on).
class ServiceAddress {
  public:
    ServiceAddress(std::optional<std::string> public_url, std::string listen_host, std::uint16_t port);

    FileLinks links_for(const http::Endpoint& local) const;
    FileLinks links() const;

  private:
    std::optional<std::string> public_url_;
    std::string listen_host_;
    std::uint16_t port_;
};

struct AttachmentLimits {
    std::int64_t max_bytes = 0;
    std::chrono::seconds upload_ttl{0};
    std::int64_t max_stored_bytes_per_person = 0;
};

// Everything the conversation routes and the scheduler share: the repositories, the live events, and what
// other modules offer. Lives as long as the server.
struct ConversationServices {
    ConversationServices(storage::Database& db, storage::BlobStore& blob_store,
                         accounts::AccountStore& account_store, ConversationStore& conversation_store,
                         ConversationEvents live, activity::ActivityFeed& activity_feed,
                         ServiceAddress service_address, AttachmentLimits attachment_limits)
        : database(db),
          blobs(blob_store),
          accounts(account_store),
          store(conversation_store),
          conversations(db),
          members(db),
          messages(db),
          reactions(db),
          drafts(db),
          saved(db),
          scheduled(db),
          attachments(db),
          teams(db),
          search(make_message_search(db)),
          events(live),
          activity(&activity_feed),
          address(std::move(service_address)),
          limits(attachment_limits) {}

    // The name and type `viewer_id` sees a conversation by ("#geral", a person's name, a group's name).
    ConversationLabel label_for(std::int64_t conversation_id, std::int64_t viewer_id);
    // Records an activity when the feed is installed. Blocking.
    void tell(const activity::NewActivity& activity_record);

    storage::Database& database;
    storage::BlobStore& blobs;
    accounts::AccountStore& accounts;
    ConversationStore& store;
    ConversationRepository conversations;
    MemberRepository members;
    MessageRepository messages;
    ReactionRepository reactions;
    DraftRepository drafts;
    SavedRepository saved;
    ScheduledRepository scheduled;
    AttachmentRepository attachments;
    TeamRepository teams;
    std::unique_ptr<MessageSearch> search;
    ConversationEvents events;
    activity::ActivityFeed* activity;
    ServiceAddress address;
    AttachmentLimits limits;
};

}  // namespace korvel::conversations
