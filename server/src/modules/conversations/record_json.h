#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "modules/conversations/conversation_records.h"
#include "modules/conversations/message_search.h"
#include "modules/conversations/saved_repository.h"
#include "modules/conversations/scheduled_repository.h"
#include "modules/conversations/team_repository.h"

// The records of conversations as the client reads them: camelCase members, ids as decimal text.
namespace korvel::conversations {

using Json = nlohmann::json;

// Where attachment addresses point: the service's address as the client reaches it.
struct FileLinks {
    std::string base{};  // "http://host:port", no trailing "/"

    std::string url(const std::string& token) const;
    std::string download_url(const std::string& token) const;
};

// "1,8 MB", "640 KB", "12 B".
std::string size_text(std::int64_t bytes);
// The extension of a file name, lower-cased, without the dot; empty when none.
std::string extension_of(const std::string& name);
// "image", "pdf", "doc", "sheet", "video" or "other".
std::string file_kind(const std::string& content_type, const std::string& name);

Json channel_json(const ChannelSummary& channel);
Json message_json(const MessageRecord& message, const FileLinks& links);
Json attachment_json(const AttachmentRecord& attachment, const FileLinks& links);
Json file_entry_json(const AttachmentRecord& attachment, const FileLinks& links);
Json team_json(const TeamRecord& team);
Json discoverable_team_json(const DiscoverableTeam& team);
Json joinable_channel_json(const JoinableChannel& channel);
Json member_json(const MemberEntry& member);
Json read_json(std::int64_t conversation_id, const ReadPosition& read);

// The name and type a person sees a conversation by.
struct ConversationLabel {
    std::string name{};
    std::string type{};
};

Json saved_json(const SavedEntry& saved, const ConversationLabel& label);
Json scheduled_json(const ScheduledEntry& entry, const ConversationLabel& label);
Json hit_json(const MessageHitRecord& hit, const ConversationLabel& label);

}  // namespace korvel::conversations
