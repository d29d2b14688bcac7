/*
 * Turns conversation records into the JSON objects the client reads. Each builder is a pure
 * function of its arguments: ids pass through id_text or id_list, sizes through size_text, and
 * attachment addresses through the FileLinks handed in by the caller. Some optional values are
 * left out as keys while others are sent as null or empty text, so the builders differ in what a
 * reader must expect. A message builds its attachments with the same function that serves a single
 * attachment.
 */
#include "modules/conversations/record_json.h"

#include <array>
#include <cstdio>

#include "modules/conversations/route_support.h"
#include "util/text.h"

namespace korvel::conversations {
namespace {

// Starting from Json::array() matters for an empty list: it is sent as [], where a
// default-constructed Json would be sent as null.
Json id_list(const std::vector<std::int64_t>& ids) {
    auto list = Json::array();
    for (const auto id : ids) list.push_back(id_text(id));
    return list;
}

// Exact, case-sensitive comparison, so the options must be written in lower case to match what
// extension_of returns.
bool in(const std::string& value, std::initializer_list<std::string_view> options) {
    for (const auto option : options)
        if (value == option) return true;
    return false;
}

}  // namespace

// The token goes into the path as it is, with no escaping, so it must already be fit for a URL.
std::string FileLinks::url(const std::string& token) const {
    return base + "/api/korvel/attachments/" + token;
}

std::string FileLinks::download_url(const std::string& token) const { return url(token) + "?download=1"; }

// Divides by 1024 until the value drops below 1024 or the units run out. 1536 bytes become 1.5 and
// read "1,5 KB"; 655360 bytes become 640 and read "640 KB".
std::string size_text(std::int64_t bytes) {
    constexpr std::array<const char*, 4> kUnits = {"B", "KB", "MB", "GB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // The check on unit + 1 keeps the index inside kUnits: GB is the last step, so 2 to the power
    // of 41 bytes stay at "2048 GB".
    while (value >= 1024 && unit + 1 < kUnits.size()) {
        value /= 1024;
        ++unit;
    }
    std::array<char, 32> buffer{};
    // Whole bytes have no fraction to show, and from 100 upwards the decimal is dropped; smaller
    // scaled values keep one digit.
    if (unit == 0 || value >= 100) {
        std::snprintf(buffer.data(), buffer.size(), "%.0f %s", value, kUnits[unit]);
    } else {
        std::snprintf(buffer.data(), buffer.size(), "%.1f %s", value, kUnits[unit]);
    }
    // The decimal separator becomes a comma here. No unit name contains a dot, so nothing else in
    // the text changes.
    std::string text(buffer.data());
    for (auto& c : text)
        if (c == '.') c = ',';
    return text;
}

// Only what follows the last dot counts: "a.tar.GZ" gives "gz", ".profile" gives "profile", while
// "README" and "name." give an empty string.
std::string extension_of(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size()) return {};
    return text::ascii_lower(name.substr(dot + 1));
}

// The order of the tests decides mixed cases. An image content type wins over the name, but a
// known document extension wins over a video content type: "notes.txt" sent as video/mp4 is "doc".
// An image is known by content type alone, so "photo.png" sent as application/octet-stream is
// "other".
std::string file_kind(const std::string& content_type, const std::string& name) {
    if (content_type.starts_with("image/")) return "image";
    const auto ext = extension_of(name);
    if (ext == "pdf") return "pdf";
    if (in(ext, {"doc", "docx", "txt", "rtf", "pages", "odt"})) return "doc";
    if (in(ext, {"xls", "xlsx", "csv", "numbers", "ods"})) return "sheet";
    if (content_type.starts_with("video/") || in(ext, {"mp4", "mov", "avi", "mkv"})) return "video";
    return "other";
}

// The name shown is the summary's display_name, while topic, type and privacy come from the nested
// info.
Json channel_json(const ChannelSummary& channel) {
    Json json = {{"id", id_text(channel.info.id)},
                 {"type", std::string(type_name(channel.info.type))},
                 {"name", channel.display_name},
                 {"topic", channel.info.topic},
                 {"memberIds", id_list(channel.member_ids)},
                 {"unread", channel.unread},
                 {"mentions", channel.mentions},
                 {"pinned", channel.pinned},
                 {"muted", channel.muted},
                 {"private", channel.info.is_private},
                 {"lastMessagePreview", channel.last_message_preview},
                 {"lastActivity", channel.last_activity}};
    // A conversation outside a team has no teamId key at all, rather than a null one.
    if (channel.info.team_id) json["teamId"] = id_text(*channel.info.team_id);
    return json;
}

// The kind here is just "image" or "file", unlike the finer kinds of file_entry_json; the two
// values are not interchangeable.
Json attachment_json(const AttachmentRecord& attachment, const FileLinks& links) {
    Json json = {{"id", id_text(attachment.id)},
                 {"kind", attachment.content_type.starts_with("image/") ? "image" : "file"},
                 {"name", attachment.name},
                 {"size", size_text(attachment.size)},
                 {"contentType", attachment.content_type},
                 {"url", links.url(attachment.token)},
                 {"downloadUrl", links.download_url(attachment.token)}};
    if (auto ext = extension_of(attachment.name); !ext.empty()) json["ext"] = ext;
    // Both dimensions or neither: a picture with only one known is sent without any.
    if (attachment.width && attachment.height) {
        json["width"] = *attachment.width;
        json["height"] = *attachment.height;
    }
    return json;
}

// The entry stands alone in a file list, so it carries its conversation's id and its time. Its ext
// is present even when empty, whereas attachment_json omits the key.
Json file_entry_json(const AttachmentRecord& attachment, const FileLinks& links) {
    return {{"id", id_text(attachment.id)},
            {"name", attachment.name},
            {"ext", extension_of(attachment.name)},
            {"size", size_text(attachment.size)},
            {"kind", file_kind(attachment.content_type, attachment.name)},
            {"ts", attachment.created_at},
            {"url", links.url(attachment.token)},
            {"downloadUrl", links.download_url(attachment.token)},
            {"channelId", id_text(attachment.conversation_id)}};
}

// authorId is a key in every message, null when there is no author. Both branches are wrapped in
// Json because the conditional needs one common type.
Json message_json(const MessageRecord& message, const FileLinks& links) {
    Json json = {{"id", id_text(message.id)},
                 {"channelId", id_text(message.conversation_id)},
                 {"authorId", message.author_id ? Json(id_text(*message.author_id)) : Json(nullptr)},
                 {"text", message.text},
                 {"ts", message.ts},
                 {"edited", message.edited},
                 {"pinned", message.pinned},
                 {"system", message.system},
                 {"replyCount", message.reply_count}};
    if (message.reply_to_id) json["replyToId"] = id_text(*message.reply_to_id);
    // The context is nested under the name, so a forwarded context without a forwarded name is not
    // sent.
    if (message.forwarded_name) {
        Json forwarded = {{"name", *message.forwarded_name}};
        if (message.forwarded_context) forwarded["context"] = *message.forwarded_context;
        json["forwardedFrom"] = forwarded;
    }
    // Messages without reactions or attachments lack these keys; a reader must take a missing key
    // as an empty list.
    if (!message.reactions.empty()) {
        auto reactions = Json::array();
        for (const auto& group : message.reactions)
            reactions.push_back({{"emoji", group.emoji}, {"userIds", id_list(group.user_ids)}});
        json["reactions"] = reactions;
    }
    if (!message.attachments.empty()) {
        auto attachments = Json::array();
        for (const auto& attachment : message.attachments)
            attachments.push_back(attachment_json(attachment, links));
        json["attachments"] = attachments;
    }
    return json;
}

Json team_json(const TeamRecord& team) {
    Json json = {{"id", id_text(team.id)},
                 {"name", team.fields.name},
                 {"color", team.fields.color},
                 {"glyph", team.fields.glyph},
                 {"private", team.is_private},
                 {"channelIds", id_list(team.channel_ids)},
                 {"memberIds", id_list(team.member_ids)}};
    if (!team.fields.description.empty()) json["description"] = team.fields.description;
    return json;
}

// Sends counts in place of the id lists that team_json gives.
Json discoverable_team_json(const DiscoverableTeam& team) {
    Json json = {{"id", id_text(team.id)},           {"name", team.fields.name},
                 {"glyph", team.fields.glyph},       {"color", team.fields.color},
                 {"memberCount", team.member_count}, {"channelCount", team.channel_count}};
    if (!team.fields.description.empty()) json["description"] = team.fields.description;
    return json;
}

Json joinable_channel_json(const JoinableChannel& channel) {
    Json json = {{"id", id_text(channel.id)}, {"name", channel.name}, {"memberCount", channel.member_count}};
    if (!channel.topic.empty()) json["topic"] = channel.topic;
    return json;
}

Json member_json(const MemberEntry& member) {
    return {
        {"id", id_text(member.id)}, {"name", member.name}, {"email", member.email}, {"role", member.role}};
}

Json read_json(std::int64_t conversation_id, const ReadPosition& read) {
    return {
        {"channelId", id_text(conversation_id)}, {"userId", id_text(read.user_id)}, {"readAt", read.read_at}};
}

// The label is resolved by the caller, since the entry holds just the conversation's id. The keys
// are the same seven as in hit_json.
Json saved_json(const SavedEntry& saved, const ConversationLabel& label) {
    return {{"messageId", id_text(saved.message_id)},
            {"text", saved.text},
            {"ts", saved.ts},
            {"channelId", id_text(saved.conversation_id)},
            {"channelName", label.name},
            {"channelType", label.type},
            {"authorName", saved.author_name}};
}

// The status is passed on as stored, so the kScheduled texts are part of what the client sees. The
// mention ids are not sent.
Json scheduled_json(const ScheduledEntry& entry, const ConversationLabel& label) {
    return {{"id", id_text(entry.id)},           {"channelId", id_text(entry.conversation_id)},
            {"channelName", label.name},         {"text", entry.text},
            {"scheduledAt", entry.scheduled_at}, {"status", entry.status}};
}

Json hit_json(const MessageHitRecord& hit, const ConversationLabel& label) {
    return {{"messageId", id_text(hit.message_id)},
            {"text", hit.text},
            {"ts", hit.ts},
            {"authorName", hit.author_name},
            {"channelId", id_text(hit.conversation_id)},
            {"channelName", label.name},
            {"channelType", label.type}};
}

}  // namespace korvel::conversations
