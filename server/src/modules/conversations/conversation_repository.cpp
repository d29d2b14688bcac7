/*
 * Reads and changes conversations, and builds the list one member sees. Each method does its work
 * inside a single read or write call on the database. The list takes two queries in one read: the
 * first gives the conversations with their counters and last message, the second their members,
 * which are matched to the first by conversation id.
 */
#include "modules/conversations/conversation_repository.h"

#include <map>

namespace korvel::conversations {

using storage::Connection;

namespace {

// Compared with text.size(), so it is measured in bytes: a text of two-byte letters is cut after
// 70 of them.
constexpr std::size_t kPreviewCharacters = 140;

// Any other name, an unknown one included, reads as a channel.
ConversationType type_from(const std::string& name) {
    if (name == "dm") return ConversationType::Dm;
    if (name == "group") return ConversationType::Group;
    return ConversationType::Channel;
}

// Cuts at a character boundary of UTF-8 text.
std::string shortened(const std::string& text) {
    if (text.size() <= kPreviewCharacters) return text;
    // Steps back while the byte at the cut continues a character (10xxxxxx). A two-byte letter at
    // bytes 139 and 140 moves the cut to 139, leaving the letter out whole. Reading text[cut] is
    // in range because shorter texts have already returned.
    std::size_t cut = kPreviewCharacters;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "…";
}

}  // namespace

// Text comes first; the file name stands in only when the text is empty. With neither, the preview
// is empty.
std::string preview_of(const std::string& text, const std::optional<std::string>& attachment_name) {
    if (!text.empty() || !attachment_name) return shortened(text);
    return "📎 " + shortened(*attachment_name);
}

std::optional<ConversationInfo> ConversationRepository::find(std::int64_t conversation_id) {
    return db_.read([&](Connection& connection) -> std::optional<ConversationInfo> {
        auto query = connection.prepare(
            "SELECT id, type, name, topic, private, team_id FROM conversations WHERE id = ?");
        if (!query.bind(1, conversation_id).step()) return std::nullopt;
        return ConversationInfo{query.int64_at(0), type_from(query.text_at(1)), query.text_at(2),
                                query.text_at(3),  query.int64_at(4) != 0,      query.optional_int64_at(5)};
    });
}

std::vector<ConversationInfo> ConversationRepository::all() {
    return db_.read([&](Connection& connection) {
        std::vector<ConversationInfo> list;
        auto query = connection.prepare(
            "SELECT id, type, name, topic, private, team_id FROM conversations ORDER BY id");
        while (query.step()) {
            list.push_back({query.int64_at(0), type_from(query.text_at(1)), query.text_at(2),
                            query.text_at(3), query.int64_at(4) != 0, query.optional_int64_at(5)});
        }
        return list;
    });
}

// Personal notes are a direct conversation with one member. When both ids are equal the two EXISTS
// tests ask about the same person, and the count must be 1; otherwise it must be 2. Without the
// count, looking for someone's notes would match any of their direct conversations. If several
// match, the lowest id is taken.
std::optional<std::int64_t> ConversationRepository::find_direct(std::int64_t user_id, std::int64_t other_id) {
    return db_.read([&](Connection& connection) -> std::optional<std::int64_t> {
        const std::int64_t people = user_id == other_id ? 1 : 2;
        auto query = connection.prepare(
            "SELECT c.id FROM conversations c WHERE c.type = 'dm'"
            " AND EXISTS (SELECT 1 FROM conversation_members m WHERE m.conversation_id = c.id AND m.user_id "
            "= ?)"
            " AND EXISTS (SELECT 1 FROM conversation_members m WHERE m.conversation_id = c.id AND m.user_id "
            "= ?)"
            " AND (SELECT COUNT(*) FROM conversation_members m WHERE m.conversation_id = c.id) = ?"
            " ORDER BY c.id LIMIT 1");
        if (!query.bind_all(user_id, other_id, people).step()) return std::nullopt;
        return query.int64_at(0);
    });
}

// Latest activity comes first, and the higher id on a tie. The counters are worked out against the
// viewer's own membership row, which holds their read position.
std::vector<ChannelSummary> ConversationRepository::list_for(std::int64_t viewer_id) {
    return db_.read([&](Connection& connection) {
        std::vector<ChannelSummary> list;
        std::map<std::int64_t, std::size_t> index;
        // The columns are read by number below: 9 is the hand-set unread mark, 10 the unread
        // count, 11 the mentions, 12 the last text and 13 the attachment name. A column added in
        // between shifts those after it. The unread count skips deleted, system and own messages;
        // the NULL test is needed because NULL <> id is not true in SQL, which would drop messages
        // without an author.
        auto query = connection.prepare(
            "SELECT c.id, c.type, c.name, c.topic, c.private, c.team_id, c.last_activity, m.pinned, m.muted,"
            " m.marked_unread,"
            " (SELECT COUNT(*) FROM messages x WHERE x.conversation_id = c.id AND x.id > m.read_message_id"
            "   AND x.deleted_at IS NULL AND x.system = FALSE"
            "   AND (x.author_id IS NULL OR x.author_id <> m.user_id)),"
            // From the conversation's unread messages, not from the viewer's mentions: those span every
            // conversation, and scanning them once per conversation made the list quadratic.
            " (SELECT COUNT(*) FROM messages x WHERE x.conversation_id = c.id AND x.id > m.read_message_id"
            "   AND x.deleted_at IS NULL AND EXISTS (SELECT 1 FROM message_mentions mm"
            "   WHERE mm.message_id = x.id AND mm.user_id = m.user_id)),"
            " (SELECT x.text FROM messages x WHERE x.conversation_id = c.id AND x.deleted_at IS NULL"
            "   ORDER BY x.id DESC LIMIT 1),"
            " (SELECT a.name FROM attachments a WHERE a.message_id = (SELECT MAX(x.id) FROM messages x"
            "   WHERE x.conversation_id = c.id AND x.deleted_at IS NULL) ORDER BY a.id LIMIT 1)"
            " FROM conversation_members m JOIN conversations c ON c.id = m.conversation_id"
            " WHERE m.user_id = ? ORDER BY c.last_activity DESC, c.id DESC");
        query.bind(1, viewer_id);
        while (query.step()) {
            ChannelSummary summary;
            summary.info = {query.int64_at(0), type_from(query.text_at(1)), query.text_at(2),
                            query.text_at(3),  query.int64_at(4) != 0,      query.optional_int64_at(5)};
            summary.display_name = summary.info.name;
            summary.last_activity = query.int64_at(6);
            summary.pinned = query.int64_at(7) != 0;
            summary.muted = query.int64_at(8) != 0;
            summary.unread = query.int64_at(10);
            // The mark adds nothing to real unread messages: a marked conversation with 3 unread
            // stays at 3, and one with none shows 1.
            if (query.int64_at(9) != 0 && summary.unread == 0) summary.unread = 1;
            summary.mentions = query.int64_at(11);
            // Both columns come from the newest message not deleted, so a message without text is
            // previewed by its own first attachment.
            summary.last_message_preview =
                preview_of(query.optional_text_at(12).value_or(""), query.optional_text_at(13));
            // Taken before the push, so it is the place the summary is about to get. Positions
            // stay valid when the vector grows, unlike pointers into it.
            index[summary.info.id] = list.size();
            list.push_back(std::move(summary));
        }

        // Fetches the members of all listed conversations at once instead of running a query for
        // each.
        auto members = connection.prepare(
            "SELECT m.conversation_id, m.user_id, u.first_name, u.last_name FROM conversation_members m"
            " JOIN users u ON u.id = m.user_id WHERE m.conversation_id IN"
            " (SELECT conversation_id FROM conversation_members WHERE user_id = ?)"
            " ORDER BY m.conversation_id, m.user_id");
        members.bind(1, viewer_id);
        while (members.step()) {
            // at() throws for an id the first query did not return; both queries select by the
            // viewer's memberships, within the same read.
            auto& summary = list[index.at(members.int64_at(0))];
            const auto user_id = members.int64_at(1);
            summary.member_ids.push_back(user_id);
            // Rows come in order of user id, so either person may be first. With no stored name,
            // viewer 5 and other person 9, the viewer's name is set and then replaced; with viewer
            // 9 and other person 5, the other's name is set and the viewer's row leaves it alone.
            if (summary.info.type != ConversationType::Dm) continue;
            // The other person's name; the viewer's own in personal notes.
            if (user_id != viewer_id || summary.display_name.empty())
                summary.display_name = members.text_at(2) + " " + members.text_at(3);
        }
        return list;
    });
}

// Writes all three fields, so a caller changing one must pass the current values of the others.
void ConversationRepository::update(std::int64_t conversation_id, const std::string& name,
                                    const std::string& topic, bool is_private) {
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE conversations SET name = ?, topic = ?, private = ? WHERE id = ?")
            .bind_all(name, topic, std::int64_t{is_private ? 1 : 0}, conversation_id)
            .run();
    });
}

void ConversationRepository::remove(std::int64_t conversation_id) {
    db_.write([&](Connection& connection) {
        connection.prepare("DELETE FROM conversations WHERE id = ?").bind(1, conversation_id).run();
    });
}

// Takes a plain id, so it can move a conversation to a team but not clear the team.
void ConversationRepository::set_team(std::int64_t conversation_id, std::int64_t team_id) {
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE conversations SET team_id = ? WHERE id = ?")
            .bind_all(team_id, conversation_id)
            .run();
    });
}

// Activity only moves forward. With 200 stored, a late call with 150 matches no row, so the
// conversation keeps its place in the list.
void ConversationRepository::touch(std::int64_t conversation_id, std::int64_t at) {
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE conversations SET last_activity = ? WHERE id = ? AND last_activity < ?")
            .bind_all(at, conversation_id, at)
            .run();
    });
}

}  // namespace korvel::conversations
